/*
 * Walks a node tree and turns it into painter calls for quads, clips and groups. Record sets the
 * state the walk shares (geometry, pressed node, focused field, clip stack, count), then DrawNode
 * recurses, handing each node to DrawImage and DrawText; Submit or SubmitChanges later puts the
 * recorded frame on the target. Positions stay in canvas units until QuadOf turns them into
 * pixels, while textures are requested at their size in pixels so that they match what is shown.
 * Clips and groups opened for a node are closed before DrawNode leaves it.
 */
#include "platform/sdl/NodeRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Affine2D.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CanvasRect.h"
#include "platform/engine/GroupAlpha.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"
#include "platform/sdl/CanvasGeometry.h"
#include "platform/sdl/SvgCache.h"
#include "platform/sdl/TextCache.h"

namespace {

// How much darker a held button without pressed art is drawn.
constexpr float kPressedShade = 0.8f;
// Labels smaller than this many pixels are not drawn.
constexpr int kSmallestText = 3;
// An input field without a label of its own writes in this colour; its placeholder is fainter.
const Color kFieldText{0.2f, 0.2f, 0.2f, 1.0f};
constexpr float kPlaceholderAlpha = 0.5f;
// Pixels by which a picture's size may exceed a whole number and still be rasterised at it.
constexpr float kSizeWobble = 0.01f;

// The shade leaves alpha alone, so a held button gets darker without becoming more see-through.
SDL_Color ToSdl(const Color& color, float shade = 1.0f) {
    auto bytes = Color{color.r * shade, color.g * shade, color.b * shade, color.a}.ToBytes();
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// -1, 0 or 1 across, and the same from bottom to top, for an alignment.
std::pair<int, int> Sides(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::TopLeft: return {-1, 1};
        case TextAlignment::Top: return {0, 1};
        case TextAlignment::TopRight: return {1, 1};
        case TextAlignment::Left: return {-1, 0};
        case TextAlignment::Center: return {0, 0};
        case TextAlignment::Right: return {1, 0};
        case TextAlignment::BottomLeft: return {-1, -1};
        case TextAlignment::Bottom: return {0, -1};
        case TextAlignment::BottomRight: return {1, -1};
    }
    // Reached only by a value outside the enumerators, which is treated as centred.
    return {0, 0};
}

}  // namespace

// Members are built in the order the class declares them, not the order written here: painter has
// to stay declared before figures, which is handed it.
NodeRenderer::NodeRenderer(SDL_Renderer* renderer, SvgCache& art, TextCache& texts, const FigureLibrary* figureLibrary)
    : renderer(renderer), art(art), texts(texts), painter(renderer), figures(figureLibrary, art, painter) {}

void NodeRenderer::Draw(const Node& root, const CanvasGeometry& canvas, const Node* pressed, const InputField* focused) {
    Record(root, canvas, pressed, focused);
    Submit();
}

bool NodeRenderer::Record(const Node& root, const CanvasGeometry& canvas, const Node* pressed,
                          const InputField* focused) {
    geometry = &canvas;
    pressedNode = pressed;
    focusedField = focused;
    drawn = 0;
    painter.Begin();
    const PixelRect& view = canvas.viewport();
    // The viewport stays at the bottom of the stack for the whole walk, so PushClip has a
    // rectangle to narrow and PopClip one to return to.
    clips.assign(1, SDL_Rect{view.x, view.y, view.w, view.h});
    painter.Clip(&clips.back());
    DrawNode(root, Affine2D{});
    clips.clear();
    painter.Clip(nullptr);
    return !painter.SameAsLast();
}

void NodeRenderer::Submit() {
    painter.Submit();
}

bool NodeRenderer::SubmitChanges(SDL_Color background) {
    return painter.SubmitChanges(background);
}

// Each corner is transformed by itself, so rotated and mirrored nodes keep their shape. Corners go
// round from top left by way of top right; top is the larger value in canvas units.
PixelQuad NodeRenderer::QuadOf(const Affine2D& world, float left, float bottom, float right, float top) const {
    return {geometry->ToPixels(world.Apply({left, top})), geometry->ToPixels(world.Apply({right, top})),
            geometry->ToPixels(world.Apply({right, bottom})), geometry->ToPixels(world.Apply({left, bottom}))};
}

void NodeRenderer::DrawNode(const Node& node, const Affine2D& parentWorld) {
    if (!node.activeSelf() || node.isDestroying()) {
        return;
    }
    const auto* group = node.GetComponent<GroupAlpha>();
    float fade = group != nullptr ? std::clamp(group->alpha, 0.0f, 1.0f) : 1.0f;
    // Leaves before a group is begun, so a fully faded subtree costs nothing and no BeginGroup is
    // left without its EndGroup.
    if (fade <= 0.0f) {
        return;
    }
    bool grouped = fade < 1.0f;
    if (grouped) {
        painter.BeginGroup(fade);
    }
    Affine2D world = parentWorld.Then(Affine2D::Local(node));
    DrawImage(node, world);
    DrawText(node, world);
    // The clip starts only after the node's own image and text, so it limits the children alone.
    bool clipping = node.GetComponent<ScrollArea>() != nullptr;
    if (clipping) {
        CanvasRect rect = CanvasRect::OfNode(node);
        PushClip(QuadOf(world, rect.left, rect.bottom, rect.right(), rect.top()));
    }
    // With nothing of the area in view the children are skipped, but the clip pushed above is
    // still popped.
    bool hidden = clipping && (clips.back().w == 0 || clips.back().h == 0);
    for (std::size_t i = 0; !hidden && i < node.childCount(); ++i) {
        DrawNode(*node.GetChild(i), world);
    }
    if (clipping) {
        PopClip();
    }
    if (grouped) {
        painter.EndGroup();
    }
}

void NodeRenderer::DrawImage(const Node& node, const Affine2D& world) {
    const auto* image = node.GetComponent<Image>();
    const auto* animator = node.GetComponent<Animator>();
    bool pressed = &node == pressedNode;
    // A figure takes the place of the node's image, which then only gives the tint. Without a rig
    // the node falls through and is drawn as a plain image.
    if (animator != nullptr) {
        if (const FigureRig* rig = figures.RigFor(node)) {
            SDL_Color tint = image ? ToSdl(image->color, pressed ? kPressedShade : 1.0f) : SDL_Color{255, 255, 255, 255};
            figures.Draw(*rig, *animator, node, world, *geometry, tint);
            ++drawn;
            return;
        }
    }
    if (image == nullptr || image->color.a <= 0.0f || image->fillAmount <= 0.0f) {
        return;
    }
    CanvasRect rect = CanvasRect::OfNode(node);
    PixelQuad whole = QuadOf(world, rect.left, rect.bottom, rect.right(), rect.top());
    // Tested before the art is requested, so pictures out of view ask nothing of the cache. The
    // whole rectangle counts, even when only part is filled.
    if (!QuadPainter::Visible(whole, geometry->pixelWidth(), geometry->pixelHeight())) {
        return;
    }
    const std::string* sprite = &image->sprite;
    std::string pressedArt;
    float shade = 1.0f;
    // A held node with sprite "play" shows "play_pressed" if that art exists, else its own art at
    // 0.8 of its brightness. The name is kept outside this block because the sprite pointer may
    // refer to it until the texture is fetched.
    if (pressed) {
        pressedArt = image->sprite + "_pressed";
        if (!image->sprite.empty() && art.Exists(pressedArt)) {
            sprite = &pressedArt;
        } else {
            shade = kPressedShade;
        }
    }
    SDL_Color tint = ToSdl(image->color, shade);
    const CachedTexture* texture = nullptr;
    // No sprite name means a plain coloured rectangle, drawn with a null texture; a named sprite
    // that yields no texture draws nothing.
    if (!sprite->empty()) {
        // A moving picture's corners wobble by float rounding: its size must not flip between
        // two whole pixels from frame to frame.
        int width = static_cast<int>(std::ceil(Distance(whole.topLeft, whole.topRight) - kSizeWobble));
        // Sides are measured along the quad, so rotation does not alter them. A side of 64.004
        // gives ceil(63.994) = 64, while 64.3 still gives 65.
        int height = static_cast<int>(std::ceil(Distance(whole.topLeft, whole.bottomLeft) - kSizeWobble));
        // The root of the determinant is the average scale: 2 by 2 gives 2, and 2 by 0.5 gives 1.
        // The absolute value is needed because mirroring makes the determinant negative.
        double unitPixels = geometry->scale() * std::sqrt(std::abs(world.Determinant()));
        texture = art.Get(*sprite, width, height, unitPixels);
        if (texture == nullptr) {
            return;
        }
    }
    ++drawn;
    float amount = std::clamp(image->fillAmount, 0.0f, 1.0f);
    // A full radial image is drawn as an ordinary rectangle below.
    if (image->fillDirection == FillDirection::Radial && amount < 1.0f) {
        painter.Radial(texture, whole, amount, tint);
        return;
    }
    // The part of the rectangle (and of the picture) that the fill amount shows.
    float left = rect.left, right = rect.right(), bottom = rect.bottom, top = rect.top();
    UvRect uv;
    if (amount < 1.0f) {
        // Rectangle and texture are cut by the same share, so the picture is cropped and not
        // squeezed: at 0.25 from the left, a width of 200 shows 50 units and u up to 0.25. v runs
        // downward from the top, so filling from the bottom starts at v = 0.75.
        switch (image->fillDirection) {
            case FillDirection::LeftToRight: right = left + rect.width * amount; uv.u1 = amount; break;
            case FillDirection::RightToLeft: left = right - rect.width * amount; uv.u0 = 1.0f - amount; break;
            case FillDirection::BottomToTop: top = bottom + rect.height * amount; uv.v0 = 1.0f - amount; break;
            case FillDirection::TopToBottom: bottom = top - rect.height * amount; uv.v1 = amount; break;
            case FillDirection::Radial: break;
        }
    }
    PixelQuad shown = QuadOf(world, left, bottom, right, top);
    if (texture == nullptr) {
        painter.Fill(shown, tint);
    } else {
        painter.Draw(*texture, shown, uv, tint);
    }
}

// A Text gives the style, and an input field on the same node replaces its words. With neither,
// the label stays empty and DrawText stops there.
NodeRenderer::Label NodeRenderer::LabelOf(const Node& node) const {
    const auto* text = node.GetComponent<Text>();
    const auto* field = node.GetComponent<InputField>();
    Label label;
    if (text == nullptr && field == nullptr) {
        return label;
    }
    if (text != nullptr) {
        label = {text->text, text->color, text->outlineColor, text->fontSize, text->alignment};
    }
    if (field == nullptr) {
        return label;
    }
    // A field without a Text sizes its writing from its own height: 60 units high gives a font
    // size of 30.
    if (text == nullptr) {
        label.color = kFieldText;
        label.fontSize = node.size().y * 0.5f;
        label.alignment = TextAlignment::Left;
    }
    label.text = field->text.empty() ? field->placeholder : field->shownText();
    if (field->text.empty()) {
        label.color.a *= kPlaceholderAlpha;
    }
    // Focus replaces the placeholder with the caret; the fainter alpha set above remains while the
    // field is empty.
    if (field == focusedField) {
        label.text = field->shownText() + "|";
    }
    return label;
}

void NodeRenderer::DrawText(const Node& node, const Affine2D& world) {
    Label label = LabelOf(node);
    if (label.text.empty() || label.color.a <= 0.0f) {
        return;
    }
    double pixelsPerUnit = geometry->scale() * std::sqrt(std::abs(world.Determinant()));
    // Text is made at its final size on screen: font size 20 at 1.5 pixels per unit asks for 30
    // pixels.
    int pixelSize = static_cast<int>(std::lround(label.fontSize * pixelsPerUnit));
    if (pixelSize < kSmallestText) {
        return;
    }
    CanvasRect rect = CanvasRect::OfNode(node);
    auto [across, upward] = Sides(label.alignment);
    auto base = label.color.ToBytes();
    auto outline = label.outlineColor.ToBytes();
    // The key carries the colour but not its alpha, which is applied when drawing, so a label that
    // fades keeps the same key from frame to frame. The font is capped at 512 pixels, and a side
    // without extent is passed as 0.
    TextKey key{label.text, std::min(pixelSize, 512),
                rect.width > 0.0f ? static_cast<int>(std::lround(rect.width * pixelsPerUnit)) : 0, across,
                {base[0], base[1], base[2]}, {outline[0], outline[1], outline[2], outline[3]},
                rect.height > 0.0f ? static_cast<int>(std::lround(rect.height * pixelsPerUnit)) : 0};
    const CachedTexture* block = texts.Get(key);
    if (block == nullptr) {
        return;
    }
    // Back from pixels to canvas units, because QuadOf applies the scale again.
    float width = static_cast<float>(block->width / pixelsPerUnit);
    float height = static_cast<float>(block->height / pixelsPerUnit);
    // Maps -1, 0 and 1 to none, half and all of the spare room: 40 units of text in a width of 100
    // start at 0, 30 or 60.
    float left = rect.left + (rect.width - width) * (across + 1) / 2.0f;
    float bottom = rect.bottom + (rect.height - height) * (upward + 1) / 2.0f;
    PixelQuad quad = QuadOf(world, left, bottom, left + width, bottom + height);
    // The block's size is known only once it is fetched, so this test cannot come earlier.
    if (!QuadPainter::Visible(quad, geometry->pixelWidth(), geometry->pixelHeight())) {
        return;
    }
    ++drawn;
    // White keeps the colours already in the block; only the label's alpha is applied here.
    painter.Draw(*block, quad, UvRect{}, SDL_Color{255, 255, 255, base[3]});
}

// Clips are upright rectangles, so a rotated area clips to the box around its corners. Rounding
// goes outward to keep partly covered pixels: 10.3 to 20.6 becomes 10 to 21.
void NodeRenderer::PushClip(const PixelQuad& q) {
    int left = static_cast<int>(std::floor(std::min({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x})));
    int right = static_cast<int>(std::ceil(std::max({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x})));
    int top = static_cast<int>(std::floor(std::min({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y})));
    int bottom = static_cast<int>(std::ceil(std::max({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y})));
    SDL_Rect wanted{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    SDL_Rect inside{};
    // Narrowing by the enclosing clip keeps a nested area from showing anything outside its
    // parent. Without overlap an empty rectangle is pushed, which DrawNode checks for and which
    // keeps pushes and pops paired.
    if (!SDL_IntersectRect(&clips.back(), &wanted, &inside)) {
        inside = SDL_Rect{clips.back().x, clips.back().y, 0, 0};
    }
    clips.push_back(inside);
    painter.Clip(&clips.back());
}

// Must follow a matching PushClip: the viewport entry has to remain, since the new last entry is
// read at once.
void NodeRenderer::PopClip() {
    clips.pop_back();
    painter.Clip(&clips.back());
}
