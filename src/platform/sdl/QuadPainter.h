#pragma once

#include <SDL.h>

#include "platform/engine/Vec2.h"
#include "platform/sdl/TextureCache.h"

// Four corners in window pixels, in the order of the picture's own corners; any shape an affine
// map makes (turned, mirrored, sheared) is allowed.
struct PixelQuad {
    Vec2 topLeft;
    Vec2 topRight;
    Vec2 bottomRight;
    Vec2 bottomLeft;
};

// A part of a texture in fractions of its size, v pointing down.
struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// Draws pictures and flat colour onto quads: an upright rectangle (mirrored or not) takes the
// renderer's plain copy, anything turned or sheared goes through triangles.
class QuadPainter {
public:
    explicit QuadPainter(SDL_Renderer* renderer) : renderer(renderer) {}

    // The uv part of the texture onto the quad, tinted.
    void Draw(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint);
    // Flat colour over the quad.
    void Fill(const PixelQuad& quad, SDL_Color color);
    // A pie cut of the picture (or of flat colour when texture is null): from twelve o'clock,
    // clockwise, `amount` of a full turn.
    void Radial(const CachedTexture* texture, const PixelQuad& quad, float amount, SDL_Color tint);

    // True when some of the quad lies inside a window of that many pixels.
    static bool Visible(const PixelQuad& quad, int windowWidth, int windowHeight);

private:
    SDL_Renderer* renderer;
};
