/*
 * Records a frame's drawing calls as a list of commands and later replays them through SDL, whole
 * or cut to the places that changed. The public calls append to recorded; Begin, SameAsLast,
 * Changes and the submit functions compare that list with the earlier ones held in submitted and
 * previous. Submitting first lets KeepGroups turn steady groups into pictures, then ReplayRange
 * walks the commands and hands each visible one to DrawNow, FillNow or RadialNow. The order is
 * Begin, the drawing calls, any comparisons, then a submit, which swaps the list into submitted
 * and leaves recorded empty.
 */
#include "platform/sdl/QuadPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Corners less than a hundredth of a pixel out of line still count as level or plumb.
constexpr float kEpsilon = 0.01f;
// How far past its quad a command may change pixels: the rounding onto whole pixels of a picture
// that is up to a pixel larger than its quad.
constexpr int kBoundsMargin = 2;
// A picture whose size is this close to its quad's is copied unscaled.
constexpr float kUnscaledSlack = 1.5f;
// Past this share of the output changed, or this many separate places, the whole frame is drawn.
constexpr double kMostChangedShare = 0.5;
constexpr std::size_t kMostRegions = 24;
// Faded groups kept as pictures at most; each holds only the pixels of its own area.
constexpr std::size_t kMostKeptGroups = 8;

// Mirrored quads pass, since only the alignment of the edges is tested and not which side comes
// first. A quad turned by a quarter fails, because its top edge then runs down the screen.
bool Upright(const PixelQuad& q) {
    return std::abs(q.topLeft.y - q.topRight.y) < kEpsilon && std::abs(q.bottomLeft.y - q.bottomRight.y) < kEpsilon &&
           std::abs(q.topLeft.x - q.bottomLeft.x) < kEpsilon && std::abs(q.topRight.x - q.bottomRight.x) < kEpsilon;
}

// The point at (u, v) of the quad, reading it as the parallelogram an affine map makes.
Vec2 At(const PixelQuad& q, float u, float v) {
    // bottomRight is not read: at u = v = 1 the result is topRight + bottomLeft - topLeft, which
    // equals it for a parallelogram only.
    return {q.topLeft.x + u * (q.topRight.x - q.topLeft.x) + v * (q.bottomLeft.x - q.topLeft.x),
            q.topLeft.y + u * (q.topRight.y - q.topLeft.y) + v * (q.bottomLeft.y - q.topLeft.y)};
}

// The same u and v serve as place in the quad and as texture coordinates, so a textured shape
// built from these shows the whole texture and not a part of it.
SDL_Vertex Vertex(const PixelQuad& q, float u, float v, SDL_Color color) {
    Vec2 p = At(q, u, v);
    return {{p.x, p.y}, color, {u, v}};
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// Rectangles that do not meet give one of zero size at a's corner, which Empty recognises, so
// callers need no separate failure case.
SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&a, &b, &inside)) {
        return SDL_Rect{a.x, a.y, 0, 0};
    }
    return inside;
}

// An empty side is ignored, not merged as a point: EndGroup starts from a rectangle of zeros,
// which would otherwise stretch each group's bounds to the output's origin.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) {
        return b;
    }
    if (Empty(b)) {
        return a;
    }
    SDL_Rect both{};
    SDL_UnionRect(&a, &b, &both);
    return both;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Rounds outward before adding the margin, so the box errs on the large side. With left 10.4 and
// right 20.2, x0 is 10 - 2 = 8 and x1 is 21 + 2 = 23, a width of 15.
SDL_Rect BoundsOf(const PixelQuad& q) {
    float left = std::min({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x});
    float right = std::max({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x});
    float top = std::min({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y});
    float bottom = std::max({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y});
    // Far outside any output; keeps the integer conversion defined.
    constexpr float kFar = 1.0e6f;
    int x0 = static_cast<int>(std::floor(std::clamp(left, -kFar, kFar))) - kBoundsMargin;
    int y0 = static_cast<int>(std::floor(std::clamp(top, -kFar, kFar))) - kBoundsMargin;
    int x1 = static_cast<int>(std::ceil(std::clamp(right, -kFar, kFar))) + kBoundsMargin;
    int y1 = static_cast<int>(std::ceil(std::clamp(bottom, -kFar, kFar))) + kBoundsMargin;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The texels an upright quad shows.
SDL_Rect SourceOf(const CachedTexture& texture, const UvRect& uv) {
    // A part of the texture narrower than half a texel still gives one texel, so the copy has
    // something to read. For a texture 256 wide with u from 0.25 to 0.75 this gives x = 64 and w =
    // 128.
    return {static_cast<int>(std::lround(uv.u0 * texture.width)), static_cast<int>(std::lround(uv.v0 * texture.height)),
            std::max(1, static_cast<int>(std::lround((uv.u1 - uv.u0) * texture.width))),
            std::max(1, static_cast<int>(std::lround((uv.v1 - uv.v0) * texture.height)))};
}

// True when the texels fill the upright quad at one texel a pixel, give or take the rounding.
bool Unscaled(const SDL_Rect& source, const PixelQuad& q) {
    // Mirroring does not matter, as the sides are compared by length. A source 100 texels wide
    // counts as unscaled on a quad 101.4 pixels wide and is drawn 100 wide; at 101.5 it is scaled.
    return std::abs(std::abs(q.topRight.x - q.topLeft.x) - static_cast<float>(source.w)) < kUnscaledSlack &&
           std::abs(std::abs(q.bottomLeft.y - q.topLeft.y) - static_cast<float>(source.h)) < kUnscaledSlack;
}

}  // namespace

// Tests the upright box around the corners, so a turned quad may count as visible when only its
// box reaches into the window. A quad that merely touches an edge, or has no width or height, does
// not count.
bool QuadPainter::Visible(const PixelQuad& q, int windowWidth, int windowHeight) {
    float left = std::min({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x});
    float right = std::max({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x});
    float top = std::min({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y});
    float bottom = std::max({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y});
    return right > 0.0f && bottom > 0.0f && left < windowWidth && top < windowHeight && right - left > 0.0f &&
           bottom - top > 0.0f;
}

// Tries the cheapest way first: a plain or scaled copy when upright, then a ready turned picture,
// then two triangles. Replaying a command must give the pixels its exact flag promised at
// recording, so a change to these choices has to be matched in Draw and CoveredByFirstPicture.
void QuadPainter::DrawNow(const CachedTexture& texture, const PixelQuad& q, const UvRect& uv, SDL_Color tint) {
    if (tint.a == 0) {
        return;
    }
    if (Upright(q)) {
        SDL_SetTextureColorMod(texture.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture.texture, tint.a);
        // Blending is left out only if neither the picture nor the tint lets anything through;
        // CoveredByFirstPicture relies on this when it skips the background.
        bool solid = texture.opaque && tint.a == 255;
        SDL_SetTextureBlendMode(texture.texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_Rect source = SourceOf(texture, uv);
        float left = std::min(q.topLeft.x, q.topRight.x);
        float top = std::min(q.topLeft.y, q.bottomLeft.y);
        int flip = SDL_FLIP_NONE;
        // The target rectangle is built with positive sides, so the mirroring that the corner
        // order expresses has to be passed on as flip flags.
        if (q.topRight.x < q.topLeft.x) {
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if (q.bottomLeft.y < q.topLeft.y) {
            flip |= SDL_FLIP_VERTICAL;
        }
        auto flipping = static_cast<SDL_RendererFlip>(flip);
        if (Unscaled(source, q)) {
            // On whole pixels and unscaled: a plain copy, the same inside any clip as without one.
            SDL_Rect target{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), source.w, source.h};
            SDL_RenderCopyEx(renderer, texture.texture, &source, &target, 0.0, nullptr, flipping);
            return;
        }
        SDL_FRect target{left, top, std::abs(q.topRight.x - q.topLeft.x), std::abs(q.bottomLeft.y - q.topLeft.y)};
        SDL_RenderCopyExF(renderer, texture.texture, &source, &target, 0.0, nullptr, flipping);
        return;
    }
    if (turned.Draw(texture, q, uv, tint)) {
        return;
    }
    // Colour and alpha mods stay with the texture, so those of an earlier upright draw would still
    // apply. Here the tint travels in the vertices, and the mods go back to neutral so that it is
    // not applied twice.
    SDL_SetTextureColorMod(texture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.texture, 255);
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    SDL_Vertex vertices[4] = {
        {{q.topLeft.x, q.topLeft.y}, tint, {uv.u0, uv.v0}},
        {{q.topRight.x, q.topRight.y}, tint, {uv.u1, uv.v0}},
        {{q.bottomRight.x, q.bottomRight.y}, tint, {uv.u1, uv.v1}},
        {{q.bottomLeft.x, q.bottomLeft.y}, tint, {uv.u0, uv.v1}}};
    // Two triangles share the diagonal from topLeft to bottomRight.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture.texture, vertices, 4, indices, 6);
}

void QuadPainter::FillNow(const PixelQuad& q, SDL_Color color) {
    if (color.a == 0) {
        return;
    }
    if (Upright(q)) {
        // The smaller coordinate of each pair becomes the corner, so a mirrored quad still yields
        // a rectangle with positive sides.
        SDL_FRect target{std::min(q.topLeft.x, q.topRight.x), std::min(q.topLeft.y, q.bottomLeft.y),
                         std::abs(q.topRight.x - q.topLeft.x), std::abs(q.bottomLeft.y - q.topLeft.y)};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer, &target);
        return;
    }
    SDL_Vertex vertices[4] = {Vertex(q, 0, 0, color), Vertex(q, 1, 0, color), Vertex(q, 1, 1, color), Vertex(q, 0, 1, color)};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, vertices, 4, indices, 6);
}

// Builds a fan of triangles from the quad's centre to points on its border, up to the angle where
// the pie ends. The shape is worked out in the quad's own u and v, so a turned or sheared quad
// turns or shears the pie with it.
void QuadPainter::RadialNow(const CachedTexture* texture, const PixelQuad& q, float amount, SDL_Color tint) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || tint.a == 0) {
        return;
    }
    // Angles from twelve o'clock, clockwise: even steps plus the four corners, so none is cut off.
    constexpr int kSteps = 64;
    const float end = amount * 2.0f * std::numbers::pi_v<float>;
    std::vector<float> angles;
    for (int i = 0; i <= kSteps; ++i) {
        // Steps past the end collapse onto it, which places a point exactly on the cut. With
        // amount 0.25 the end is a quarter turn, reached at step 16; steps 17 to 64 repeat it and
        // are dropped by unique below, which needs the sorted order to find repeats.
        angles.push_back(std::min(end, i * 2.0f * std::numbers::pi_v<float> / kSteps));
    }
    for (float corner : {0.25f, 0.75f, 1.25f, 1.75f}) {
        if (corner * std::numbers::pi_v<float> < end) {
            angles.push_back(corner * std::numbers::pi_v<float>);
        }
    }
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    std::vector<SDL_Vertex> vertices{Vertex(q, 0.5f, 0.5f, tint)};
    for (float angle : angles) {
        float dx = std::sin(angle);
        float dy = -std::cos(angle);
        // Stretches the direction until its longer part is 0.5, which lands on the border of the
        // unit square. At 45 degrees dx is 0.707 and dy is -0.707, so reach is 0.707 and the point
        // is (1, 0), the top right corner. Sine and cosine are never both zero, so the division
        // holds.
        float reach = 0.5f / std::max(std::abs(dx), std::abs(dy));
        vertices.push_back(Vertex(q, 0.5f + dx * reach, 0.5f + dy * reach, tint));
    }
    std::vector<int> indices;
    // Vertex 0 is the centre, and each triangle joins it to two neighbouring border points. For a
    // full turn the first and last angles meet at twelve o'clock, which closes the fan.
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_Texture* picture = texture ? texture->texture : nullptr;
    if (picture != nullptr) {
        SDL_SetTextureColorMod(picture, 255, 255, 255);
        SDL_SetTextureAlphaMod(picture, 255);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer, picture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// The kept pictures are owned here through plain pointers. The renderer must still exist at this
// point, because SDL_DestroyRenderer frees its textures itself.
QuadPainter::~QuadPainter() {
    for (KeptGroup& kept : keptGroups) {
        SDL_DestroyTexture(kept.picture);
    }
}

void QuadPainter::Begin() {
    turned.BeginFrame();
    // A frame submitted has gone from recorded to submitted.
    if (recorded.empty()) {
        // Copied and not swapped, because submitted is still needed for SameAsLast and
        // ChangedRegions. The other branch can swap, as the old contents of previous are no longer
        // wanted.
        previous = submitted;
    } else {
        previous.swap(recorded);
    }
    recorded.clear();
    openGroups.clear();
    recordClipped = false;
}

// Cuts the bounds to the clip in force now, so a command wholly outside it gets empty bounds and
// is passed over in the replay and the region search. The texture is held by pointer and must live
// until the frame has been submitted; commands of older frames have theirs compared but not
// followed.
void QuadPainter::Record(Command command, bool exact) {
    command.bounds = BoundsOf(command.quad);
    if (recordClipped) {
        command.bounds = Intersection(command.bounds, recordClip);
    }
    command.exact = exact;
    recorded.push_back(command);
}

void QuadPainter::Draw(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint) {
    // Triangles are filled pixel by pixel from their corners, whatever the clip; a scaled copy
    // steps through its picture from where the clip starts it.
    Record({Command::Kind::Draw, &texture, texture.serial, quad, uv, tint},
           !Upright(quad) || Unscaled(SourceOf(texture, uv), quad));
}

void QuadPainter::Fill(const PixelQuad& quad, SDL_Color color) {
    // A turned fill is recorded as not exact, so a changed region that touches it grows to take in
    // all of it.
    Record({Command::Kind::Fill, nullptr, 0, quad, {}, color}, Upright(quad));
}

void QuadPainter::Radial(const CachedTexture* texture, const PixelQuad& quad, float amount, SDL_Color tint) {
    Record({Command::Kind::Radial, texture, texture ? texture->serial : 0, quad, {}, tint, amount}, false);
}

// Sets the clip anew each time; it is not cut by the one before. The rectangle is copied, so the
// caller need not keep it, and the command is stored so that a replay meets the change at the same
// point in the order.
void QuadPainter::Clip(const SDL_Rect* rect) {
    Command command{Command::Kind::Clip};
    command.clipped = rect != nullptr;
    if (rect != nullptr) {
        command.clip = *rect;
    }
    recordClipped = command.clipped;
    recordClip = command.clip;
    recorded.push_back(command);
}

void QuadPainter::BeginGroup(float alpha) {
    Command command{Command::Kind::BeginGroup};
    command.amount = std::clamp(alpha, 0.0f, 1.0f);
    // Remembers an index and not a pointer, since recorded may move its storage as it grows. The
    // start command's bounds and end stay unset until EndGroup fills them in, which is why a frame
    // with open groups cannot be compared by region.
    openGroups.push_back(recorded.size());
    recorded.push_back(command);
}

// Closes the innermost open group and writes its extent back into the start command; a call with
// no group open does nothing.
void QuadPainter::EndGroup() {
    if (openGroups.empty()) {
        return;
    }
    std::size_t begin = openGroups.back();
    openGroups.pop_back();
    SDL_Rect bounds{};
    // Inner groups have ended by now, so their start commands already carry the bounds of their
    // own parts.
    for (std::size_t i = begin + 1; i < recorded.size(); ++i) {
        Command::Kind kind = recorded[i].kind;
        if (kind != Command::Kind::Clip && kind != Command::Kind::EndGroup) {
            bounds = Union(bounds, recorded[i].bounds);
        }
    }
    Command command{Command::Kind::EndGroup};
    command.amount = recorded[begin].amount;
    recorded[begin].bounds = bounds;
    // Taken before the EndGroup is appended. With the start at index 3 and parts at 4 and 5, the
    // size is 6 and end is 3, so start + end = 6 is where the EndGroup lands. Skipping a group
    // relies on that sum.
    recorded[begin].end = recorded.size() - begin;
    recorded.push_back(command);
}

bool QuadPainter::Same(const Command& a, const Command& b) {
    // Compares the rounded corners, not the distance: 9.6 and 10.4 both round to 10 and are the
    // same, while 10.4 and 10.6 differ.
    auto near = [](Vec2 p, Vec2 q) { return std::lround(p.x) == std::lround(q.x) && std::lround(p.y) == std::lround(q.y); };
    auto sameColor = [](SDL_Color c, SDL_Color d) { return c.r == d.r && c.g == d.g && c.b == d.b && c.a == d.a; };
    return a.kind == b.kind && a.serial == b.serial && a.texture == b.texture && near(a.quad.topLeft, b.quad.topLeft) &&
           near(a.quad.topRight, b.quad.topRight) && near(a.quad.bottomRight, b.quad.bottomRight) &&
           near(a.quad.bottomLeft, b.quad.bottomLeft) && a.uv.u0 == b.uv.u0 && a.uv.v0 == b.uv.v0 &&
           a.uv.u1 == b.uv.u1 && a.uv.v1 == b.uv.v1 && sameColor(a.color, b.color) && a.amount == b.amount &&
           a.clipped == b.clipped && a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.w == b.clip.w &&
           a.clip.h == b.clip.h && a.end == b.end;
}

// Measures against previous, the frame recorded before, even if that one was not submitted. Unlike
// ChangedRegions, it gives up when a picture came or went inside a group, because the group's end
// then differs.
QuadPainter::Change QuadPainter::Changes() const {
    constexpr double kChanged = std::numeric_limits<double>::infinity();
    constexpr Change kOtherwise{kChanged, kChanged, kChanged};
    auto paired = [](const Command& a, const Command& b) {
        return a.kind == b.kind && a.serial == b.serial && a.texture == b.texture;
    };
    auto channels = [](SDL_Color c, SDL_Color d) {
        return std::max({std::abs(c.r - d.r), std::abs(c.g - d.g), std::abs(c.b - d.b), std::abs(c.a - d.a)});
    };
    auto distance = [](Vec2 p, Vec2 q) { return std::hypot(static_cast<double>(p.x - q.x), static_cast<double>(p.y - q.y)); };
    Change change;
    // False when the two differ in more than place and colour.
    auto compare = [&](const Command& a, const Command& b) {
        bool alike = a.uv.u0 == b.uv.u0 && a.uv.v0 == b.uv.v0 && a.uv.u1 == b.uv.u1 && a.uv.v1 == b.uv.v1 &&
                     a.amount == b.amount && a.clipped == b.clipped && a.clip.x == b.clip.x && a.clip.y == b.clip.y &&
                     a.clip.w == b.clip.w && a.clip.h == b.clip.h && a.end == b.end;
        change.fade = std::max(change.fade, static_cast<double>(channels(a.color, b.color)));
        // The farthest moving corner counts, so a quad that turns about its centre has motion
        // although its middle stays put.
        change.motion = std::max({change.motion, distance(a.quad.topLeft, b.quad.topLeft),
                                  distance(a.quad.topRight, b.quad.topRight),
                                  distance(a.quad.bottomRight, b.quad.bottomRight),
                                  distance(a.quad.bottomLeft, b.quad.bottomLeft)});
        return alike;
    };
    // Paired from the start and from the end as SubmitChanges pairs them; what lies between came or went.
    std::size_t now = recorded.size();
    std::size_t was = previous.size();
    std::size_t head = 0;
    while (head < now && head < was && paired(recorded[head], previous[head])) {
        if (!compare(recorded[head], previous[head])) {
            return kOtherwise;
        }
        ++head;
    }
    std::size_t tail = 0;
    // The limits keep the tail from reaching back into the head, so no command is paired twice.
    // For A B C after A C, the head is A, the tail is C, and B is what came.
    while (tail < now - head && tail < was - head && paired(recorded[now - 1 - tail], previous[was - 1 - tail])) {
        if (!compare(recorded[now - 1 - tail], previous[was - 1 - tail])) {
            return kOtherwise;
        }
        ++tail;
    }
    for (const auto* frame : {&recorded, &previous}) {
        for (std::size_t i = head; i + tail < frame->size(); ++i) {
            const Command& command = (*frame)[i];
            // A clip or a group that came or went changes the frame's make-up.
            if (command.kind != Command::Kind::Draw && command.kind != Command::Kind::Fill &&
                command.kind != Command::Kind::Radial) {
                return kOtherwise;
            }
            // Counts each command's bounds on its own: overlapping pictures are counted more than
            // once, and the margin around each is included.
            change.cameOrWent += static_cast<double>(std::max(0, command.bounds.w)) * std::max(0, command.bounds.h);
        }
    }
    return change;
}

double QuadPainter::Motion() const {
    Change change = Changes();
    // When anything else changed, fade is infinite as well, so this test covers that case too.
    return change.fade > 0.0 || change.cameOrWent > 0.0 ? std::numeric_limits<double>::infinity() : change.motion;
}

// The sizes are compared first, so that equal does not run past the end of submitted. Ask before
// submitting, which empties recorded.
bool QuadPainter::SameAsLast() const {
    return recorded.size() == submitted.size() && std::equal(recorded.begin(), recorded.end(), submitted.begin(), Same);
}

void QuadPainter::Submit() {
    while (!openGroups.empty()) {
        EndGroup();
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    // Has to come before Replay, which finds kept pictures by the positions this call writes for
    // the current frame.
    KeepGroups();
    Replay(recorded, SDL_Rect{0, 0, width, height});
    submitted.swap(recorded);
    recorded.clear();
}

// Works out the changed regions, then for each lays down the background and replays the whole
// command list cut to it. When nothing differs, the list of regions is empty and the call succeeds
// without drawing. On failure recorded is left as it was, so Submit can still use it.
bool QuadPainter::SubmitChanges(SDL_Color background) {
    std::vector<SDL_Rect> regions;
    // The end and bounds of an open group are not known yet, and KeepGroups below steps over
    // groups by them.
    if (!openGroups.empty()) {
        return false;
    }
    KeepGroups(&regions);
    if (!ChangedRegions(regions)) {
        return false;
    }
    for (const SDL_Rect& region : regions) {
        SDL_RenderSetClipRect(renderer, &region);
        if (!CoveredByFirstPicture(region)) {
            // Without blending the background replaces the old pixels; blended, a translucent one
            // would let the last frame show through.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, background.a);
            SDL_RenderFillRect(renderer, &region);
        }
        Replay(recorded, region);
    }
    submitted.swap(recorded);
    recorded.clear();
    return true;
}

// Regions already in the list, such as those from KeepGroups, are kept and take part in the
// merging. Commands that pair up add their old and new bounds if they differ, since the old place
// must be uncovered and the new one drawn.
bool QuadPainter::ChangedRegions(std::vector<SDL_Rect>& regions) const {
    // With no earlier frame submitted there is nothing to compare with.
    if (submitted.empty() || !openGroups.empty()) {
        return false;
    }
    auto add = [&regions](const SDL_Rect& rect) {
        if (!Empty(rect)) {
            regions.push_back(rect);
        }
    };
    // The commands of the two frames are paired from the start and from the end while they draw
    // the same kind of thing with the same picture; what lies between has come or gone.
    auto paired = [](const Command& a, const Command& b) {
        return a.kind == b.kind && a.serial == b.serial && a.texture == b.texture;
    };
    std::size_t now = recorded.size();
    std::size_t was = submitted.size();
    std::size_t head = 0;
    while (head < now && head < was && paired(recorded[head], submitted[head])) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < now - head && tail < was - head && paired(recorded[now - 1 - tail], submitted[was - 1 - tail])) {
        ++tail;
    }
    auto compare = [&](const Command& a, const Command& b) {
        if (Same(a, b)) {
            return true;
        }
        // A clip that changed changes too much to follow.
        if (a.kind == Command::Kind::Clip) {
            return false;
        }
        // A group whose parts came or went is drawn again where they are; one that faded, all over.
        bool group = a.kind == Command::Kind::BeginGroup || a.kind == Command::Kind::EndGroup;
        if (!group || a.amount != b.amount) {
            add(a.bounds);
            add(b.bounds);
        }
        return true;
    };
    for (std::size_t i = 0; i < head; ++i) {
        if (!compare(recorded[i], submitted[i])) {
            return false;
        }
    }
    for (std::size_t i = 1; i <= tail; ++i) {
        if (!compare(recorded[now - i], submitted[was - i])) {
            return false;
        }
    }
    for (const auto* frame : {&recorded, &submitted}) {
        std::size_t end = frame->size() - tail;
        for (std::size_t i = head; i < end; ++i) {
            // A clip or a group that came or went changes the frame's make-up.
            if ((*frame)[i].kind != Command::Kind::Draw && (*frame)[i].kind != Command::Kind::Fill &&
                (*frame)[i].kind != Command::Kind::Radial) {
                return false;
            }
            add((*frame)[i].bounds);
        }
    }
    // A place drawn again takes in all of every picture that does not draw the same pixels when
    // cut by a clip, and places that overlap become one.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Command& command : recorded) {
            if (command.exact || Empty(command.bounds)) {
                continue;
            }
            for (SDL_Rect& region : regions) {
                if (SDL_HasIntersection(&region, &command.bounds) && !Contains(region, command.bounds)) {
                    region = Union(region, command.bounds);
                    grown = true;
                }
            }
        }
        for (std::size_t i = 0; i < regions.size(); ++i) {
            for (std::size_t j = i + 1; j < regions.size();) {
                if (SDL_HasIntersection(&regions[i], &regions[j])) {
                    regions[i] = Union(regions[i], regions[j]);
                    regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
                    grown = true;
                } else {
                    ++j;
                }
            }
        }
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    SDL_Rect output{0, 0, width, height};
    double changed = 0.0;
    for (SDL_Rect& region : regions) {
        // Cut to the output only after the growing, so that a picture reaching past the edge could
        // be held whole. The regions no longer overlap by now, so their areas can simply be added
        // up.
        region = Intersection(region, output);
        changed += static_cast<double>(region.w) * region.h;
    }
    std::erase_if(regions, Empty);
    // On an output of 1920 by 1080 the limit is 1,036,800 pixels: one region of 800 by 600 passes,
    // two of 1000 by 600 do not.
    return regions.size() <= kMostRegions && changed <= kMostChangedShare * width * height;
}

// Passes over leading clips and judges the first other command alone; if that is a fill, a pie, a
// group or a scaled picture, the answer is false and the background gets drawn.
bool QuadPainter::CoveredByFirstPicture(const SDL_Rect& region) const {
    SDL_Rect clip{0, 0, 0, 0};
    bool clipped = false;
    for (const Command& command : recorded) {
        if (command.kind == Command::Kind::Clip) {
            clipped = command.clipped;
            clip = command.clip;
            continue;
        }
        if (command.kind != Command::Kind::Draw || !command.exact || !command.texture->opaque || command.color.a != 255 ||
            !Upright(command.quad)) {
            return false;
        }
        // Drawn as a plain copy without blending: every pixel of its target replaced.
        SDL_Rect source = SourceOf(*command.texture, command.uv);
        // Must round the same way as the plain copy in DrawNow; otherwise a strip of the region
        // could be left without background.
        SDL_Rect target{static_cast<int>(std::lround(std::min(command.quad.topLeft.x, command.quad.topRight.x))),
                        static_cast<int>(std::lround(std::min(command.quad.topLeft.y, command.quad.bottomLeft.y))),
                        source.w, source.h};
        return Contains(clipped ? Intersection(target, clip) : target, region);
    }
    return false;
}

// Walks the outermost groups of the recorded frame and sorts each into kept, with a picture, or
// seen, without one. A group found in seenGroups has held still and gets its picture now; one
// already kept hands its picture on. Groups that show nothing go into neither list.
void QuadPainter::KeepGroups(std::vector<SDL_Rect>* regions) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const SDL_Rect output{0, 0, width, height};
    auto drawsAs = [this](const KeptGroup& group, std::size_t begin, const SDL_Rect& area) {
        // The count includes the start and the EndGroup, hence the + 1. Checking it first also
        // keeps equal inside recorded. The area is compared separately because Same ignores
        // bounds, and a clip set before the group can change what shows.
        return group.commands.size() == recorded[begin].end + 1 && group.area.x == area.x && group.area.y == area.y &&
               group.area.w == area.w && group.area.h == area.h &&
               std::equal(group.commands.begin(), group.commands.end(),
                          recorded.begin() + static_cast<std::ptrdiff_t>(begin), Same);
    };
    std::vector<KeptGroup> kept;
    std::vector<KeptGroup> seen;
    SDL_Rect frameClip = output;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const Command& command = recorded[i];
        if (command.kind == Command::Kind::Clip) {
            frameClip = command.clipped ? Intersection(command.clip, output) : output;
            continue;
        }
        if (command.kind != Command::Kind::BeginGroup) {
            continue;
        }
        SDL_Rect area = Intersection(command.bounds, frameClip);
        std::size_t begin = i;
        // Groups inside it are drawn with it.
        i += command.end;
        if (Empty(area) || command.amount <= 0.0f) {
            continue;
        }
        // An entry whose picture was already taken over is passed by, so two identical groups in
        // one frame do not end up owning the same texture.
        auto same = [&](const KeptGroup& group) { return group.picture != nullptr && drawsAs(group, begin, area); };
        if (auto found = std::find_if(keptGroups.begin(), keptGroups.end(), same); found != keptGroups.end()) {
            kept.push_back(std::move(*found));
            // Moving the entry copies the plain pointer, so it is cleared here; otherwise the loop
            // below would destroy a picture that is still in use.
            found->picture = nullptr;
            // The same group may start at another index in this frame if commands before it came
            // or went.
            kept.back().at = begin;
            continue;
        }
        KeptGroup group{{recorded.begin() + static_cast<std::ptrdiff_t>(begin),
                         recorded.begin() + static_cast<std::ptrdiff_t>(begin + command.end + 1)},
                        area, nullptr, begin};
        // Only one that held still: a group that changes each frame would be drawn whole each time.
        bool held = std::any_of(seenGroups.begin(), seenGroups.end(),
                                [&](const KeptGroup& last) { return drawsAs(last, begin, area); });
        if (held && kept.size() < kMostKeptGroups) {
            group.picture = PictureOfGroup(begin, area);
            if (group.picture != nullptr && regions != nullptr) {
                regions->push_back(area);
            }
        }
        (group.picture != nullptr ? kept : seen).push_back(std::move(group));
    }
    // Pictures still left here belong to groups this frame no longer draws the same way. Each is
    // destroyed, and its area is redrawn from the commands.
    for (KeptGroup& group : keptGroups) {
        if (group.picture != nullptr) {
            SDL_DestroyTexture(group.picture);
            if (regions != nullptr) {
                regions->push_back(group.area);
            }
        }
    }
    keptGroups = std::move(kept);
    seenGroups = std::move(seen);
}

// Replays the commands between the group's start and its EndGroup into a layer of their own.
// PopAsPicture takes the place of that EndGroup and gets the group's alpha, so the picture is
// later copied without fading it again.
SDL_Texture* QuadPainter::PictureOfGroup(std::size_t begin, const SDL_Rect& area) {
    const Command& command = recorded[begin];
    if (!layers.Push(area)) {
        // A Push that failed is still matched by a Pop, which keeps the two in step.
        layers.Pop(command.amount);
        return nullptr;
    }
    ReplayRange(recorded, begin + 1, begin + command.end, area);
    return layers.PopAsPicture(command.amount);
}

// Valid only after KeepGroups has run for this frame, and the pointer only until keptGroups
// changes again.
const QuadPainter::KeptGroup* QuadPainter::KeptAt(std::size_t index) const {
    for (const KeptGroup& group : keptGroups) {
        if (group.at == index) {
            return &group;
        }
    }
    return nullptr;
}

void QuadPainter::Replay(const std::vector<Command>& frame, const SDL_Rect& region) {
    ReplayRange(frame, 0, frame.size(), region);
}

// Carries out the commands in order while tracking the clip in force, which stays inside region
// throughout. It sets the renderer's clip itself and clears it at the end, so a caller that needs
// one must set it again.
void QuadPainter::ReplayRange(const std::vector<Command>& frame, std::size_t begin, std::size_t end,
                              const SDL_Rect& region) {
    SDL_Rect clip = region;
    auto applyClip = [this, &clip] { SDL_RenderSetClipRect(renderer, &clip); };
    applyClip();
    // Kept pictures stand for the recorded frame's outermost groups only.
    bool outermost = &frame == &recorded && layers.depth() == 0;
    for (std::size_t i = begin; i < end; ++i) {
        const Command& command = frame[i];
        switch (command.kind) {
            case Command::Kind::Clip:
                // Cut by region and not by the clip before it, matching Clip, where each call
                // replaces the last.
                clip = command.clipped ? Intersection(command.clip, region) : region;
                applyClip();
                break;
            case Command::Kind::BeginGroup: {
                SDL_Rect area = Intersection(command.bounds, clip);
                if (Empty(area) || command.amount <= 0.0f) {
                    // Nothing of it shows here: on past its EndGroup.
                    i += command.end;
                    break;
                }
                if (const KeptGroup* kept = outermost && layers.depth() == 0 ? KeptAt(i) : nullptr) {
                    SDL_Rect shown = Intersection(kept->area, clip);
                    // The part of the picture that shows, measured from the picture's own corner.
                    // With the kept area starting at x = 100 and the shown part at x = 120, the
                    // copy reads from x = 20.
                    SDL_Rect source{shown.x - kept->area.x, shown.y - kept->area.y, shown.w, shown.h};
                    if (!Empty(shown)) {
                        SDL_RenderCopy(renderer, kept->picture, &source, &shown);
                    }
                    i += command.end;
                    break;
                }
                layers.Push(area);
                // Set again after each layer change, so that this replay's clip holds whatever
                // state the layer call left behind.
                applyClip();
                break;
            }
            case Command::Kind::EndGroup:
                layers.Pop(command.amount);
                applyClip();
                break;
            default:
                // The bounds include the rounding margin, so a command skipped here could not have
                // touched a pixel inside the clip.
                if (!Empty(clip) && SDL_HasIntersection(&command.bounds, &clip)) {
                    Run(command);
                }
                break;
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

void QuadPainter::Run(const Command& command) {
    switch (command.kind) {
        case Command::Kind::Draw: DrawNow(*command.texture, command.quad, command.uv, command.color); break;
        case Command::Kind::Fill: FillNow(command.quad, command.color); break;
        case Command::Kind::Radial: RadialNow(command.texture, command.quad, command.amount, command.color); break;
        // ReplayRange handles these itself; they are listed so that the switch names each kind.
        case Command::Kind::Clip:
        case Command::Kind::BeginGroup:
        case Command::Kind::EndGroup: break;
    }
}
