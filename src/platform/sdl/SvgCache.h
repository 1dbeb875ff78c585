#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include <SDL.h>

#include "platform/sdl/TextureCache.h"

// The game's SVG art rasterised at the size it is drawn and kept as textures. Sizes are rounded
// up to a few steps per octave so that a growing or shrinking picture is not redrawn on every
// frame, and each frame has a budget of pixels to rasterise: past it, a picture that already has
// a texture at another size is drawn from that one until a later frame. The first picture a
// frame makes is never held back, so a size larger than the budget still comes.
class SvgCache {
public:
    // Pixels that may be rasterised in one frame before older sizes stand in.
    static constexpr std::int64_t kPixelsPerFrame = 1'500'000;

    // Art names are paths below artFolder without ".svg", such as "monkey" or "ui/panel".
    SvgCache(SDL_Renderer* renderer, std::filesystem::path artFolder, std::size_t budgetBytes = 96u << 20);

    void BeginFrame(std::uint64_t frame);
    // A texture showing the art at about width x height pixels; nullptr when the art is missing or
    // broken (logged once per name).
    const CachedTexture* Get(const std::string& name, int width, int height);
    // True when the art file exists.
    bool Exists(const std::string& name);

    // The size a request is rounded up to: exact below 64 pixels (in steps of 4), then within 1/16.
    static int RoundSize(int pixels);

    const std::filesystem::path& folder() const { return artFolder; }
    std::size_t textureBytes() const { return textures.bytes(); }

private:
    using Key = std::tuple<std::string, int, int>;

    // The file's text, read once; nullptr when it cannot be read (warned about once, when asked).
    const std::string* Source(const std::string& name, bool warnWhenMissing);
    SDL_Texture* Rasterise(const std::string& name, const std::string& svg, int width, int height);

    SDL_Renderer* renderer;
    std::filesystem::path artFolder;
    TextureCache<Key> textures;
    std::map<std::string, std::string> sources;
    // Names without a file, and whether that has been logged.
    std::map<std::string, bool> missing;
    std::int64_t pixelsLeft = kPixelsPerFrame;
};
