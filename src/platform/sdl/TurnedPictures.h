#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

#include <SDL.h>

#include "platform/sdl/TextureCache.h"

struct PixelQuad;
struct UvRect;

// Turned pictures kept as upright ones, for the software renderer. It fills a turned picture's
// triangles several times slower than it copies a picture, and it puts their corners on whole
// pixels first: a picture filled once onto a clear texture at the same whole-pixel corners,
// counted from where it starts, and then copied with the tint, shows what filling the triangles
// again would (to two levels of colour). The figures' idle loops come back to the same poses again
// and again, so most of their turned parts are then copied. A pose is kept the second time it is
// drawn, so that figures walking through poses that seldom come back cost no more than before.
// Other renderers draw turned pictures at full speed and place them between pixels: they are left
// to draw them themselves.
class TurnedPictures {
public:
    // Bytes of turned pictures kept at most: at the full canvas size every pose of the still main
    // screen's figures fits, and most of those of the carriers at work.
    static constexpr std::size_t kBudgetBytes = 64u << 20;
    // A larger turned picture (a spinning wheel) is filled each time: it rarely comes back to a pose,
    // and keeping it would push out many small ones that do.
    static constexpr std::size_t kLargestBytes = 256u << 10;
    // Poses drawn once that are remembered at most; past that they are forgotten all at once.
    static constexpr std::size_t kMostSeen = 1u << 14;

    explicit TurnedPictures(SDL_Renderer* renderer, std::size_t budgetBytes = kBudgetBytes);

    // Starts a frame: pictures used from now on are not freed before the next one.
    void BeginFrame();
    // Draws the uv part of the texture onto the turned quad, tinted, from a kept picture (made
    // now when the pose was drawn before); false, with nothing drawn, when the caller should
    // fill it itself.
    bool Draw(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint);

    bool enabled() const { return on; }
    std::size_t size() const { return pictures.size(); }
    std::size_t bytes() const { return pictures.bytes(); }

private:
    // The texture's serial, its uv rectangle's bits, and the four corners' whole pixels counted
    // from the top left of the smallest rectangle around them.
    using Key = std::array<std::int64_t, 13>;

    // The quad's picture filled onto a clear texture of width x height with its corners at
    // (x[i], y[i]); nullptr when no texture can be had. The target and clip are left as they were.
    SDL_Texture* Fill(const CachedTexture& texture, const UvRect& uv, const int (&x)[4], const int (&y)[4], int width,
                      int height);

    SDL_Renderer* renderer;
    bool on = false;
    TextureCache<Key> pictures;
    // Poses drawn once and not kept yet.
    std::set<Key> seen;
    std::uint64_t frame = 0;
};
