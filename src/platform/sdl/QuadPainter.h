#pragma once

#include <cstddef>
#include <vector>

#include <SDL.h>

#include "platform/engine/Vec2.h"
#include "platform/sdl/LayerStack.h"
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
// renderer's plain copy, placed on whole pixels and unscaled when the picture has the quad's size
// to within a pixel; anything turned or sheared goes through triangles. A frame is recorded first
// and sent to the renderer by Submit, so that a frame that looks like the last one (to the pixel)
// need not be drawn again, and one that differs in a few places can be drawn again only there.
class QuadPainter {
public:
    explicit QuadPainter(SDL_Renderer* renderer) : renderer(renderer), layers(renderer) {}

    // Starts recording a frame.
    void Begin();
    // True when the frame recorded since Begin draws the same as the last one submitted.
    bool SameAsLast() const;
    // Sends the recorded frame to the renderer.
    void Submit();
    // Brings the target, which must still hold the last frame submitted, up to the recorded one by
    // drawing again only where the two differ, over the background colour there. False, with
    // nothing drawn, when they differ too widely for that to pay: then Submit draws the whole.
    bool SubmitChanges(SDL_Color background);
    // How far, in pixels, the corner that moved most moved since the frame recorded before this
    // one, when that is all that changed: the same pictures in the same order, colours and clips.
    // Infinite when anything else changed.
    double Motion() const;
    // Limits what follows to the rectangle (nullptr: the whole output).
    void Clip(const SDL_Rect* rect);
    // What is drawn until the matching EndGroup becomes one picture, laid over the rest faded by
    // alpha (between 0 and 1), so that its overlapping parts do not show through each other.
    void BeginGroup(float alpha);
    void EndGroup();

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
        enum class Kind { Draw, Fill, Radial, Clip, BeginGroup, EndGroup } kind = Kind::Draw;
        const CachedTexture* texture = nullptr;
        std::uint64_t serial = 0;
        PixelQuad quad;
        UvRect uv;
        SDL_Color color{};
        // The pie's share of a turn, or a group's alpha.
        float amount = 0.0f;
        SDL_Rect clip{};
        bool clipped = false;
        // The output pixels it may change (within the clip in force); for a group, all its parts do.
        SDL_Rect bounds{};
        // Draws the same pixels inside any clip rectangle as it does unclipped.
        bool exact = true;
        // How many commands after a group's start its EndGroup comes.
        std::size_t end = 0;
    };
    // Whether two commands leave the same pixels: corners within a pixel's rounding, the rest equal.
    static bool Same(const Command& a, const Command& b);
    void Record(Command command, bool exact);
    // Runs the frame's commands for the pixels inside region only.
    void Replay(const std::vector<Command>& frame, const SDL_Rect& region);
    // The regions where the recorded frame differs from the submitted one; false when they are
    // too large or too many to be worth drawing apart.
    bool ChangedRegions(std::vector<SDL_Rect>& regions) const;
    void Run(const Command& command);
    void DrawNow(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint);
    void FillNow(const PixelQuad& quad, SDL_Color color);
    void RadialNow(const CachedTexture* texture, const PixelQuad& quad, float amount, SDL_Color tint);

    SDL_Renderer* renderer;
    LayerStack layers;
    std::vector<Command> recorded;
    std::vector<Command> submitted;
    // The frame recorded before the one being recorded, submitted or not.
    std::vector<Command> previous;
    // While recording: the clip in force and the groups not yet ended.
    SDL_Rect recordClip{};
    bool recordClipped = false;
    std::vector<std::size_t> openGroups;
};
