#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include <SDL.h>

#include "platform/sdl/SvgRoot.h"
#include "platform/sdl/TextureCache.h"

// The game's SVG art rasterised at exactly the pixel size it is drawn, stretched to the node's
// rectangle as a sprite is, and kept as textures: a texture that matches its rectangle is copied
// without scaling, which is what keeps the software renderer fast. A picture whose size changes
// from frame to frame (a popup growing in) is drawn from a texture it already has at another size
// until its size holds for two frames. Each frame may rasterise a budget of pixels; past it, older
// sizes stand in until a later frame. The first picture of a frame is never held back.
// Art that declares nine-slice borders (see SvgRoot) keeps its corners at the size the art gives
// them, in canvas units, however large its rectangle grows.
class SvgCache {
public:
    // Pixels that may be rasterised in one frame before older sizes stand in.
    static constexpr std::int64_t kPixelsPerFrame = 1'500'000;

    // Art names are paths below artFolder without ".svg", such as "monkey" or "ui/panel".
    SvgCache(SDL_Renderer* renderer, std::filesystem::path artFolder, std::size_t budgetBytes = 96u << 20);

    // Starts a frame: a new rasterising budget, and the frame that uses are stamped with.
    void BeginFrame(std::uint64_t frame);
    // A texture showing the art at width x height pixels; nullptr when the art is missing or
    // broken (logged once per name). unitPixels is how many pixels a canvas unit takes where the
    // art is drawn: it sizes the corners of sliced art.
    const CachedTexture* Get(const std::string& name, int width, int height, double unitPixels = 1.0);
    // True when the art file exists.
    bool Exists(const std::string& name);

    // The SVG text with its root sized width x height and its picture stretched to fill that; the
    // text as it is when the root has no viewBox to stretch.
    static std::string FitToSize(const std::string& svg, int width, int height);

    const std::filesystem::path& folder() const { return artFolder; }
    std::size_t textureBytes() const { return textures.bytes(); }

private:
    // What is known of one art name, looked up once a draw: the textures are kept under its number.
    struct Art {
        std::uint32_t number = 0;
        // Empty when there is no file.
        std::optional<std::string> text;
        // Whether it declares nine-slice borders.
        bool sliced = false;
        // Whether its missing file has been logged.
        bool warned = false;
    };
    // Art number, width, height and, for sliced art, the corner scale in hundredths of a pixel per unit.
    using Key = std::tuple<std::uint32_t, int, int, int>;

    // The art of that name, its file read on the first ask.
    Art& ArtNamed(const std::string& name);
    // A texture of the art; opaque tells whether every pixel of it is.
    SDL_Texture* Rasterise(const std::string& name, const std::string& svg, int width, int height, double cornerScale,
                           bool& opaque);
    // The picture stretched to exactly width x height; nullptr (logged) when it cannot be drawn.
    SDL_Surface* Picture(const std::string& name, const std::string& svg, int width, int height);
    // The picture at width x height from nine pieces, its corners cornerScale pixels a unit.
    SDL_Surface* Sliced(const std::string& name, const std::string& svg, const SvgRoot::Slice& slice, int width,
                        int height, double cornerScale);

    SDL_Renderer* renderer;
    std::filesystem::path artFolder;
    TextureCache<Key> textures;
    std::unordered_map<std::string, Art> arts;
    // Sizes asked for that had no texture yet, with the frame they were last asked in.
    std::map<Key, std::uint64_t> asked;
    std::uint64_t currentFrame = 0;
    std::int64_t pixelsLeft = kPixelsPerFrame;
};
