/*
 * Keeps a content node's local y and a normalized scroll position in agreement. Settle compares
 * the position with the one last recorded to tell a write by the game from a move of the content,
 * and Step and Drag call it before moving anything themselves. A fling is a speed that Step turns
 * into small drags, so both share the same clamping.
 */
#include "platform/engine/ScrollArea.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/CanvasRect.h"
#include "platform/engine/Node.h"

namespace {

// A fling slows by this factor each second and stops below kMinFlingSpeed units per second.
constexpr float kFlingDecayPerSecond = 0.02f;
constexpr float kMinFlingSpeed = 30.0f;

// Where the content may stand, as its local y in its parent's space: `top` shows the top of the
// content (position 1), `bottom` its bottom (position 0).
struct Range {
    // Taller content gives top < bottom, since moving it up shows its lower parts. With top 100
    // and bottom 400, a y of 250 is position (250 - 400) / (100 - 400) = 0.5.
    float top = 0.0f;
    float bottom = 0.0f;

    // Must hold before PositionOf is called, which divides by this difference.
    bool movable() const { return bottom - top > 1e-3f; }
    float PositionOf(float y) const { return std::clamp((y - bottom) / (top - bottom), 0.0f, 1.0f); }
    float YOf(float position) const { return bottom + std::clamp(position, 0.0f, 1.0f) * (top - bottom); }
};

std::optional<Range> RangeOf(const ScrollArea& area) {
    Node* content = area.content;
    Node* parent = content ? content->parent() : nullptr;
    if (parent == nullptr || area.node() == nullptr) {
        return std::nullopt;
    }
    const Node& view = *area.node();
    CanvasRect viewRect = CanvasRect::OfNode(view);
    float viewTop = parent->InverseTransformPoint(view.TransformPoint({0.0f, viewRect.top()})).y;
    float viewBottom = parent->InverseTransformPoint(view.TransformPoint({0.0f, viewRect.bottom})).y;
    CanvasRect contentRect = CanvasRect::OfNode(*content);
    float scaleY = content->localScale().y;
    return Range{viewTop - contentRect.top() * scaleY, viewBottom - contentRect.bottom * scaleY};
}

}  // namespace

void ScrollArea::Settle() {
    std::optional<Range> range = RangeOf(*this);
    if (!vertical || !range || !range->movable()) {
        return;
    }
    Vec2 place = content->localPosition();
    // NaN differs from every number, so without the isnan test the first look would count as a
    // write and move the initial layout.
    bool gameMovedIt = !std::isnan(settledPosition) && verticalNormalizedPosition != settledPosition;
    if (gameMovedIt) {
        content->SetLocalPosition({place.x, range->YOf(verticalNormalizedPosition)});
        flingVelocity = 0.0f;
    }
    verticalNormalizedPosition = range->PositionOf(content->localPosition().y);
    settledPosition = verticalNormalizedPosition;
}

void ScrollArea::Step(double deltaTime) {
    Settle();
    if (flingVelocity == 0.0f) {
        return;
    }
    float moved = Drag(static_cast<float>(flingVelocity * deltaTime));
    // The power makes the slowing independent of frame length: after 0.1 s a speed of 1000 is
    // about 676, in one step or several.
    flingVelocity *= static_cast<float>(std::pow(kFlingDecayPerSecond, deltaTime));
    if (moved == 0.0f || std::abs(flingVelocity) < kMinFlingSpeed) {
        flingVelocity = 0.0f;
    }
}

float ScrollArea::Drag(float deltaY) {
    Settle();
    std::optional<Range> range = RangeOf(*this);
    if (!vertical || !range || !range->movable()) {
        return 0.0f;
    }
    Node& parent = *content->parent();
    Vec2 origin = parent.InverseTransformPoint({0.0f, 0.0f});
    // Subtracting the mapped origin leaves out the parent's offset: under a parent scaled by 2, a
    // deltaY of 10 becomes 5.
    float localDelta = parent.InverseTransformPoint({0.0f, deltaY}).y - origin.y;
    Vec2 place = content->localPosition();
    float moved = std::clamp(place.y + localDelta, range->top, range->bottom);
    content->SetLocalPosition({place.x, moved});
    verticalNormalizedPosition = range->PositionOf(moved);
    settledPosition = verticalNormalizedPosition;
    return moved - place.y;
}
