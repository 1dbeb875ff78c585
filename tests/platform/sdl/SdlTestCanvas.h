/*
 * Lets a test turn a tree of nodes into pixels it can check. Open builds the window, fonts, caches
 * and node renderer in the order they depend on each other, and Draw renders the scene and copies
 * the frame into pixels. At and Lit read that copy, so a test must call Draw first, and again
 * after changing the scene.
 */
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/art/FigureLibrary.h"
#include "platform/engine/Scene.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/NodeRenderer.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/SvgCache.h"
#include "platform/sdl/TextCache.h"

// A headless window with the whole drawing stack over the game's real art, and a scene to draw:
// tests build nodes, Draw, and read back pixels in window coordinates.
class SdlTestCanvas : public testing::Test {
protected:
    using Rgb = std::array<int, 3>;

    static std::filesystem::path ArtFolder() { return std::filesystem::path(QF_SOURCE_DIR) / "assets" / "art"; }

    void SetUp() override { Open(540, 960); }

    // May be called again for another window size. The old objects go first, users before what
    // they were built from: the node renderer got the caches, and the caches got the window's SDL
    // renderer. The scene and its nodes stay.
    void Open(int width, int height) {
        renderer.reset();
        texts.reset();
        art.reset();
        fonts.reset();
        video.reset();
        std::string error;
        video = SdlVideo::Open({width, height, true, "test"}, &error);
        ASSERT_TRUE(video) << error;
        fonts = std::make_unique<FontLibrary>();
        ASSERT_TRUE(fonts->Open("", "", &error)) << error;
        art = std::make_unique<SvgCache>(video->renderer(), ArtFolder());
        texts = std::make_unique<TextCache>(video->renderer(), *fonts);
        // A second Open in the same test keeps the figures already loaded.
        if (figures.Names().empty()) {
            figures.LoadFolder(ArtFolder() / "figures");
        }
        renderer = std::make_unique<NodeRenderer>(video->renderer(), *art, *texts, &figures);
    }

    void TearDown() override {
        renderer.reset();
        texts.reset();
        art.reset();
        fonts.reset();
        video.reset();
    }

    // Clears to black, draws the scene and reads the frame back.
    void Draw(const Node* pressed = nullptr, const InputField* focused = nullptr) {
        SDL_Renderer* sdl = video->renderer();
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        // Both caches get the same new number for each draw, starting at 1.
        ++frame;
        art->BeginFrame(frame);
        texts->BeginFrame(frame);
        CanvasGeometry geometry = video->Geometry();
        renderer->Draw(scene.root(), geometry, pressed, focused);
        width = geometry.pixelWidth();
        height = geometry.pixelHeight();
        // Three bytes a pixel and no padding between rows, hence the pitch of width * 3 below.
        pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
        ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), width * 3), 0);
    }

    Rgb At(int x, int y) const {
        // Rows run from the top: at a width of 540, (10, 2) starts at byte (2 * 540 + 10) * 3 =
        // 3270. The point must lie inside the last drawn frame.
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // Pixels in a window rectangle that are not black.
    int Lit(int left, int top, int right, int bottom) const {
        int lit = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                Rgb c = At(x, y);
                // A sum of up to 30 still passes for black, so (10, 10, 10) is dark and (11, 10,
                // 10) is lit.
                lit += (c[0] + c[1] + c[2]) > 30 ? 1 : 0;
            }
        }
        return lit;
    }

    // A node of a plain colour, centred at a canvas point.
    Node* Box(const std::string& name, Vec2 centre, Vec2 size, Color color, Node* parent = nullptr);

    Scene scene{"Drawn"};
    FigureLibrary figures;
    std::unique_ptr<SdlVideo> video;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<SvgCache> art;
    std::unique_ptr<TextCache> texts;
    std::unique_ptr<NodeRenderer> renderer;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::uint64_t frame = 0;
};
