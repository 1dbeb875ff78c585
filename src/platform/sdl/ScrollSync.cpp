/*
 * Converts between a content node's local y and a scroll position from 0 to 1. RangeOf works out
 * the two end places afresh on each call, so resized content is picked up. Update and Drag both
 * record the position they leave in the area's Seen entry, and Update tells a write by the game
 * from its own by comparing against that record.
 */
#include "platform/sdl/ScrollSync.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/sdl/CanvasRect.h"

namespace {

// Where the content may stand, as its local y in its parent's space: `top` shows the top of the
// content (position 1), `bottom` its bottom (position 0).
struct Range {
    float top = 0.0f;
    float bottom = 0.0f;

    // Also guards PositionOf against dividing by zero and gives Drag's clamp ends in the right
    // order.
    bool movable() const { return bottom - top > 1e-3f; }
    float PositionOf(float y) const { return std::clamp((y - bottom) / (top - bottom), 0.0f, 1.0f); }
    float YOf(float position) const { return bottom + std::clamp(position, 0.0f, 1.0f) * (top - bottom); }
};

std::optional<Range> RangeOf(const ScrollArea& area) {
    Node* content = area.content;
    Node* parent = content ? content->parent() : nullptr;
    if (parent == nullptr) {
        return std::nullopt;
    }
    const Node& view = *area.node();
    CanvasRect viewRect = CanvasRect::OfNode(view);
    float viewTop = parent->InverseTransformPoint(view.TransformPoint({0.0f, viewRect.top()})).y;
    float viewBottom = parent->InverseTransformPoint(view.TransformPoint({0.0f, viewRect.bottom})).y;
    CanvasRect contentRect = CanvasRect::OfNode(*content);
    float scaleY = content->localScale().y;
    // A content edge lies at y plus its scaled rect edge, so solving for y gives each end. With
    // the view from -50 to 50 and content from -300 to 0 at scale 1, top is 50 and bottom is 250;
    // y 100 is then position 0.75.
    return Range{viewTop - contentRect.top() * scaleY, viewBottom - contentRect.bottom * scaleY};
}

}  // namespace

ScrollSync::Seen& ScrollSync::Entry(ScrollArea& area) {
    std::erase_if(seen, [](const Seen& entry) { return !entry.area; });
    for (Seen& entry : seen) {
        if (entry.area.Get() == &area) {
            return entry;
        }
    }
    // NAN marks an area not yet synced, so its first Update reads the position from the content
    // instead of moving it.
    seen.push_back({&area, NAN});
    return seen.back();
}

void ScrollSync::Update(ScrollArea& area) {
    std::optional<Range> range = RangeOf(area);
    if (!area.vertical || !range || !range->movable()) {
        return;
    }
    Seen& entry = Entry(area);
    Vec2 place = area.content->localPosition();
    bool gameMovedIt = !std::isnan(entry.position) && area.verticalNormalizedPosition != entry.position;
    if (gameMovedIt) {
        area.content->SetLocalPosition({place.x, range->YOf(area.verticalNormalizedPosition)});
    }
    area.verticalNormalizedPosition = range->PositionOf(area.content->localPosition().y);
    entry.position = area.verticalNormalizedPosition;
}

float ScrollSync::Drag(ScrollArea& area, float deltaY) {
    std::optional<Range> range = RangeOf(area);
    if (!area.vertical || !range || !range->movable()) {
        return 0.0f;
    }
    Node& content = *area.content;
    Node& parent = *content.parent();
    Vec2 origin = parent.InverseTransformPoint({0.0f, 0.0f});
    // Subtracting the transformed origin leaves a pure distance, free of the parent's own offset.
    float localDelta = parent.InverseTransformPoint({0.0f, deltaY}).y - origin.y;
    Vec2 place = content.localPosition();
    float moved = std::clamp(place.y + localDelta, range->top, range->bottom);
    content.SetLocalPosition({place.x, moved});
    area.verticalNormalizedPosition = range->PositionOf(moved);
    // Without this record the next Update would take the drag for a write by the game.
    Entry(area).position = area.verticalNormalizedPosition;
    return moved - place.y;
}
