#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>

#include <SDL.h>

#include "platform/engine/Text.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/TextureCache.h"

// What a rendered text block depends on. The label's alpha is left out: it is applied when the
// block is drawn, so a fading label keeps its texture.
struct TextKey {
    std::string markup;
    int pixelSize = 0;
    // Lines break to fit this many pixels; 0 breaks only at line feeds.
    int wrapWidth = 0;
    // -1, 0, 1: lines flush left, centred or flush right within the block.
    int lineAlignment = 0;
    std::array<std::uint8_t, 3> color{};
    std::array<std::uint8_t, 4> outline{};
    // The frame's height in pixels: a text taller than it is drawn smaller; 0 sets no limit.
    int frameHeight = 0;

    auto operator<=>(const TextKey&) const = default;
};

// Labels rendered to textures: the rich text laid out in lines, each piece in its face and
// colour, over an outline when the label has one. A text that does not fit its frame is drawn
// smaller, down to a legible size, and past that cut off with an ellipsis. Blocks are cached by
// TextKey and evicted when unused past the budget.
class TextCache {
public:
    // Textures for renderer, in the faces of fonts, kept within budgetBytes.
    TextCache(SDL_Renderer* renderer, FontLibrary& fonts, std::size_t budgetBytes = 32u << 20);

    void BeginFrame(std::uint64_t frame) { blocks.BeginFrame(frame); }
    // The block for the key; nullptr for an empty text or when it cannot be rendered.
    const CachedTexture* Get(const TextKey& key);
    // The outline thickness in pixels used at a pixel size.
    static int OutlineWidth(int pixelSize);
    // The smallest size a text asked at pixelSize is shrunk to before it is cut off.
    static int SmallestSize(int pixelSize);

    std::size_t textureBytes() const { return blocks.bytes(); }

private:
    // Lays out and renders one block; its size goes to width and height.
    SDL_Texture* Render(const TextKey& key, int& width, int& height);

    SDL_Renderer* renderer;
    FontLibrary& fonts;
    TextureCache<TextKey> blocks;
};
