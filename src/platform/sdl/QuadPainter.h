#pragma once

#include <cstddef>
#include <vector>

#include <SDL.h>

#include "platform/engine/Vec2.h"
#include "platform/sdl/LayerStack.h"
#include "platform/sdl/TextureCache.h"
#include "platform/sdl/TurnedPictures.h"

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
// to within a pixel; anything turned or sheared goes through triangles, or on the software
// renderer is copied from a picture of it filled once (TurnedPictures). A frame is recorded first
// and sent to the renderer by Submit, so that a frame that looks like the last one (to the pixel)
// need not be drawn again, and one that differs in a few places can be drawn again only there.
class QuadPainter {
public:
    explicit QuadPainter(SDL_Renderer* renderer) : renderer(renderer), layers(renderer), turned(renderer) {}
    ~QuadPainter();
    QuadPainter(const QuadPainter&) = delete;
    QuadPainter& operator=(const QuadPainter&) = delete;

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
    // How a frame differs from the one recorded before it, when it draws the same pictures in the
    // same order and clips, only placed or coloured otherwise, give or take pictures that came or
    // went: how far in pixels the corner that moved most moved, by how many levels (of 255) the
    // colour channel that changed most changed, and how many pixels the pictures that came or
    // went cover. All are infinite when anything else changed.
    struct Change {
        double motion = 0.0;
        double fade = 0.0;
        double cameOrWent = 0.0;
    };
    Change Changes() const;
    // Changes().motion when moving is all that changed; else infinite.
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
    // A faded group that drew the same in the last two frames, kept as one finished picture of
    // its area, so that a frame lays it down in one step instead of drawing and fading its parts.
    struct KeptGroup {
        std::vector<Command> commands;
        // Output pixels the group covers within the clip in force where it starts.
        SDL_Rect area{};
        SDL_Texture* picture = nullptr;
        // Where it starts in the frame being submitted.
        std::size_t at = 0;
    };
    // True when the recorded frame's first picture is opaque and copied plainly over all of region,
    // so that region needs no background first.
    bool CoveredByFirstPicture(const SDL_Rect& region) const;
    // Runs the frame's commands for the pixels inside region only.
    void Replay(const std::vector<Command>& frame, const SDL_Rect& region);
    // Runs commands [begin, end) of the frame for the pixels inside region only.
    void ReplayRange(const std::vector<Command>& frame, std::size_t begin, std::size_t end, const SDL_Rect& region);
    // Before the recorded frame is submitted: finds its outermost groups that drew the same in the
    // frame before it and keeps each as a picture; forgets kept ones the frame no longer draws.
    // A kept picture rounds its colours a little otherwise than drawing the parts does, so the
    // areas of groups kept or forgotten just now are added to regions, to be drawn again whole.
    void KeepGroups(std::vector<SDL_Rect>* regions = nullptr);
    // The recorded group starting at begin, drawn whole within area and faded; nullptr when no
    // layer can be had for it.
    SDL_Texture* PictureOfGroup(std::size_t begin, const SDL_Rect& area);
    const KeptGroup* KeptAt(std::size_t index) const;
    // Adds to regions those where the recorded frame differs from the submitted one; false when
    // they all are too large or too many to be worth drawing apart.
    bool ChangedRegions(std::vector<SDL_Rect>& regions) const;
    void Run(const Command& command);
    void DrawNow(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint);
    void FillNow(const PixelQuad& quad, SDL_Color color);
    void RadialNow(const CachedTexture* texture, const PixelQuad& quad, float amount, SDL_Color tint);

    SDL_Renderer* renderer;
    LayerStack layers;
    TurnedPictures turned;
    std::vector<Command> recorded;
    std::vector<Command> submitted;
    // The frame recorded before the one being recorded, submitted or not.
    std::vector<Command> previous;
    // While recording: the clip in force and the groups not yet ended.
    SDL_Rect recordClip{};
    bool recordClipped = false;
    std::vector<std::size_t> openGroups;
    std::vector<KeptGroup> keptGroups;
    // The outermost groups of the frame submitted last that are not kept (their pictures unmade).
    std::vector<KeptGroup> seenGroups;
};
