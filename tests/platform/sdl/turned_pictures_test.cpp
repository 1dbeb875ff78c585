#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "SdlTestCanvas.h"
#include "platform/sdl/QuadPainter.h"
#include "platform/sdl/TurnedPictures.h"

namespace {

const SDL_Color kWhite{255, 255, 255, 255};
// Levels of colour a kept picture may differ by: a see-through pixel drawn without a tint is blended
// by the triangles in a step of their own, which rounds otherwise than the copy's blending.
constexpr int kRounding = 2;

// The quad of a w x h picture turned by degrees about its top left corner at (x, y), optionally
// mirrored across and sheared sideways by shear pixels per pixel down.
PixelQuad Turned(float x, float y, float w, float h, float degrees, bool mirrored = false, float shear = 0.0f) {
    float a = degrees * 3.14159265f / 180.0f;
    float side = mirrored ? -1.0f : 1.0f;
    Vec2 across{side * w * std::cos(a), side * w * std::sin(a)};
    Vec2 down{-h * std::sin(a) + shear * h, h * std::cos(a)};
    Vec2 o{x, y};
    return {o, o + across, o + across + down, o + down};
}

PixelQuad Moved(const PixelQuad& q, Vec2 by) {
    return {q.topLeft + by, q.topRight + by, q.bottomRight + by, q.bottomLeft + by};
}

// Turned pictures drawn from kept pictures against the renderer's own triangles, on a frame of
// their own read back after each draw.
class TurnedPicturesTest : public SdlTestCanvas {
protected:
    void SetUp() override {
        SdlTestCanvas::SetUp();
        CanvasGeometry geometry = video->Geometry();
        width = geometry.pixelWidth();
        height = geometry.pixelHeight();
        target = SDL_CreateTexture(video->renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        art->BeginFrame(1);
        // Soft-edged art with see-through parts, as the figures' parts are.
        fruit = art->Get("fruit", 120, 90);
        ASSERT_NE(fruit, nullptr);
    }
    void TearDown() override {
        SDL_DestroyTexture(target);
        SdlTestCanvas::TearDown();
    }

    // Clears the frame to a colour that shows blending, runs draw and reads the frame.
    template <class Draw>
    std::vector<std::uint8_t> Frame(Draw draw) {
        SDL_Renderer* sdl = video->renderer();
        SDL_SetRenderTarget(sdl, target);
        SDL_SetRenderDrawColor(sdl, 40, 90, 160, 255);
        SDL_RenderClear(sdl);
        draw();
        std::vector<std::uint8_t> read(static_cast<std::size_t>(width) * height * 3, 0);
        EXPECT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB24, read.data(), width * 3), 0);
        SDL_SetRenderTarget(sdl, nullptr);
        return read;
    }

    // What the renderer's triangles fill for the quad, tinted.
    std::vector<std::uint8_t> Triangles(const PixelQuad& q, const UvRect& uv, SDL_Color tint) {
        return Frame([&] {
            SDL_SetTextureColorMod(fruit->texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(fruit->texture, 255);
            SDL_SetTextureBlendMode(fruit->texture, SDL_BLENDMODE_BLEND);
            SDL_Vertex vertices[4] = {{{q.topLeft.x, q.topLeft.y}, tint, {uv.u0, uv.v0}},
                                      {{q.topRight.x, q.topRight.y}, tint, {uv.u1, uv.v0}},
                                      {{q.bottomRight.x, q.bottomRight.y}, tint, {uv.u1, uv.v1}},
                                      {{q.bottomLeft.x, q.bottomLeft.y}, tint, {uv.u0, uv.v1}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(video->renderer(), fruit->texture, vertices, 4, indices, 6);
        });
    }

    std::vector<std::uint8_t> Kept(TurnedPictures& pictures, const PixelQuad& q, const UvRect& uv, SDL_Color tint) {
        return Frame([&] { EXPECT_TRUE(pictures.Draw(*fruit, q, uv, tint)); });
    }

    // Pixels whose colour differs between two frames by more than the rounding in a channel.
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int differing = 0;
        for (std::size_t i = 0; i < a.size(); i += 3) {
            int most = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                most = std::max(most, std::abs(a[i + c] - b[i + c]));
            }
            differing += most > kRounding ? 1 : 0;
        }
        return differing;
    }

    SDL_Texture* target = nullptr;
    const CachedTexture* fruit = nullptr;
};

TEST_F(TurnedPicturesTest, AKeptPictureShowsWhatTheTrianglesFill) {
    TurnedPictures pictures(video->renderer());
    ASSERT_TRUE(pictures.enabled()) << "the tests draw on the software renderer";
    struct Case {
        const char* name;
        PixelQuad quad;
        UvRect uv;
        SDL_Color tint;
    } cases[] = {
        {"turned between pixels", Turned(200.3f, 300.7f, 120.0f, 90.0f, 17.0f), {}, kWhite},
        {"turned the other way, mirrored", Turned(300.6f, 420.2f, 120.0f, 90.0f, -33.0f, true), {}, kWhite},
        {"sheared and squashed", Turned(100.5f, 600.5f, 110.0f, 70.0f, 8.0f, false, 0.3f), {}, kWhite},
        {"tinted and faded", Turned(250.2f, 150.9f, 120.0f, 90.0f, 61.0f), {}, SDL_Color{230, 160, 90, 150}},
        {"part of the picture", Turned(350.1f, 700.4f, 60.0f, 90.0f, 12.0f), {0.5f, 0.0f, 1.0f, 1.0f}, kWhite},
        {"partly off the window's top left", Turned(-30.4f, -20.6f, 120.0f, 90.0f, 25.0f), {}, kWhite},
    };
    std::size_t kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pictures.BeginFrame();
        // A pose drawn for the first time is left to the triangles; the second time it is kept.
        EXPECT_FALSE(pictures.Draw(*fruit, c.quad, c.uv, c.tint));
        EXPECT_EQ(pictures.size(), kept);
        EXPECT_EQ(Differing(Kept(pictures, c.quad, c.uv, c.tint), Triangles(c.quad, c.uv, c.tint)), 0);
        EXPECT_EQ(pictures.size(), ++kept);
        // The same pose a whole number of pixels away is drawn from the picture kept of it.
        PixelQuad moved = Moved(c.quad, {7.0f, 3.0f});
        EXPECT_EQ(Differing(Kept(pictures, moved, c.uv, c.tint), Triangles(moved, c.uv, c.tint)), 0);
        EXPECT_EQ(pictures.size(), kept);
    }
}

TEST_F(TurnedPicturesTest, KeepsWithinItsBudgetAndLeavesLargePicturesToTheTriangles) {
    constexpr std::size_t kBudget = 200u << 10;
    TurnedPictures pictures(video->renderer(), kBudget);
    // A part turning a degree a frame through a whole turn.
    for (int degrees = 0; degrees < 360; ++degrees) {
        pictures.BeginFrame();
        PixelQuad q = Turned(200.0f, 300.0f, 120.0f, 90.0f, static_cast<float>(degrees));
        pictures.Draw(*fruit, q, UvRect{}, kWhite);
        ASSERT_TRUE(pictures.Draw(*fruit, q, UvRect{}, kWhite)) << degrees;
        EXPECT_LE(pictures.bytes(), kBudget) << degrees;
    }
    std::size_t before = pictures.size();
    // Larger than any picture kept: its quad's rectangle alone is over the limit.
    float side = std::sqrt(static_cast<float>(TurnedPictures::kLargestBytes) / 4.0f) * 1.2f;
    for (int time = 0; time < 2; ++time) {
        EXPECT_FALSE(pictures.Draw(*fruit, Turned(50.0f, 50.0f, side, side, 10.0f), UvRect{}, kWhite)) << time;
    }
    EXPECT_EQ(pictures.size(), before);
}

}  // namespace
