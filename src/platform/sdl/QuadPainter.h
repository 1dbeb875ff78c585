#pragma once

#include <vector>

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
// renderer's plain copy, anything turned or sheared goes through triangles. A frame is recorded
// first and sent to the renderer by Submit, so that a frame that looks like the last one (to the
// pixel) need not be drawn again.
class QuadPainter {
public:
    explicit QuadPainter(SDL_Renderer* renderer) : renderer(renderer) {}

    // Starts recording a frame.
    void Begin();
    // True when the frame recorded since Begin draws the same as the last one submitted.
    bool SameAsLast() const;
    // Sends the recorded frame to the renderer.
    void Submit();
    // Limits what follows to the rectangle (nullptr: the whole output).
    void Clip(const SDL_Rect* rect);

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
    struct Command {
        enum class Kind { Draw, Fill, Radial, Clip } kind = Kind::Draw;
        const CachedTexture* texture = nullptr;
        std::uint64_t serial = 0;
        PixelQuad quad;
        UvRect uv;
        SDL_Color color{};
        float amount = 0.0f;
        SDL_Rect clip{};
        bool clipped = false;
    };
    // Whether two commands leave the same pixels: corners within a pixel's rounding, the rest equal.
    static bool Same(const Command& a, const Command& b);
    void Run(const Command& command);
    void DrawNow(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint);
    void FillNow(const PixelQuad& quad, SDL_Color color);
    void RadialNow(const CachedTexture* texture, const PixelQuad& quad, float amount, SDL_Color tint);

    SDL_Renderer* renderer;
    std::vector<Command> recorded;
    std::vector<Command> submitted;
    bool recording = false;
};
