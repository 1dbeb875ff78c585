/*
 * Computes sizes and positions for a tree of boxes and writes them to the nodes. The work has two
 * directions: MinimumSize adds up needs from the innermost boxes outwards, then Arrange hands the
 * frame's rectangle inwards through PlaceIn and Place, which split it until PlaceView sets a node.
 * Boxes are values, and each modifier returns a changed copy, so a chain of calls leaves the
 * original box as it was. Nothing on a node moves until Arrange or Fit is called, and a later
 * change of size needs another call.
 */
#include "content/LayoutBox.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace {

// How far along each axis an edge sits: 0 left or bottom, 0.5 the middle, 1 right or top.
Vec2 Share(Edge edge) {
    switch (edge) {
        case Edge::Centre: return {0.5f, 0.5f};
        case Edge::Top: return {0.5f, 1.0f};
        case Edge::Bottom: return {0.5f, 0.0f};
        case Edge::Left: return {0.0f, 0.5f};
        case Edge::Right: return {1.0f, 0.5f};
        case Edge::TopLeft: return {0.0f, 1.0f};
        case Edge::TopRight: return {1.0f, 1.0f};
        case Edge::BottomLeft: return {0.0f, 0.0f};
        case Edge::BottomRight: return {1.0f, 0.0f};
    }
    // Reached only by a value that is none of the named edges; it counts as the centre.
    return {0.5f, 0.5f};
}

// Padding wider than the room gives a size of 0 instead of a negative one: 100 units less 60 on
// both sides becomes 0, not -20.
CanvasRect Inside(CanvasRect room, const Padding& padding) {
    return {room.left + padding.left, room.bottom + padding.bottom,
            std::max(0.0f, room.width - padding.left - padding.right),
            std::max(0.0f, room.height - padding.top - padding.bottom)};
}

Vec2 Max(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

}  // namespace

// The size is copied at this moment, so resizing the node afterwards does not change the box's
// minimum.
LayoutBox LayoutBox::Of(Node& node) { return LayoutBox(Kind::View, &node, node.size()); }

LayoutBox LayoutBox::Of(const Component* component) {
    if (component == nullptr || component->node() == nullptr) {
        Log::Get().error("A layout was given a component without a node; it keeps no room for it");
        // The empty gap still counts as a box, so the container's spacing around it remains.
        return Gap(0.0f);
    }
    return Of(*component->node());
}

// The gap cannot know yet whether it will stand in a column or a row, so it carries its length on
// both axes and NeedIn drops the one across.
LayoutBox LayoutBox::Gap(float length) { return LayoutBox(Kind::Gap, nullptr, {length, length}); }

LayoutBox LayoutBox::Spring() { return Gap(0.0f).Fill(); }

LayoutBox LayoutBox::Column(float spacing, std::vector<LayoutBox> boxes) {
    LayoutBox column(Kind::Column, nullptr, {});
    column.spacing = spacing;
    column.boxes = std::move(boxes);
    return column;
}

LayoutBox LayoutBox::Row(float spacing, std::vector<LayoutBox> boxes) {
    LayoutBox row = Column(spacing, std::move(boxes));
    row.kind = Kind::Row;
    return row;
}

LayoutBox LayoutBox::Overlay(std::vector<LayoutBox> boxes) {
    LayoutBox overlay = Column(0.0f, std::move(boxes));
    overlay.kind = Kind::Overlay;
    return overlay;
}

// Both weights are replaced, not merged: FillWidth() followed by FillHeight() fills the height
// only. Negative weights become 0, which keeps the shares in PlaceLine from turning negative.
LayoutBox LayoutBox::Fill(float widthWeight, float heightWeight) const {
    LayoutBox box = *this;
    box.fill = {std::max(0.0f, widthWeight), std::max(0.0f, heightWeight)};
    return box;
}

// For a container this is a floor under what its boxes need; for a node it replaces the size read
// in Of.
LayoutBox LayoutBox::Minimum(Vec2 size) const {
    LayoutBox box = *this;
    box.minimum = size;
    return box;
}

LayoutBox LayoutBox::Pad(Padding around) const {
    LayoutBox box = *this;
    box.padding = around;
    return box;
}

LayoutBox LayoutBox::Align(Edge where) const {
    LayoutBox box = *this;
    box.edge = where;
    return box;
}

LayoutBox LayoutBox::Holding(LayoutBox content) const {
    if (kind != Kind::View) {
        Log::Get().error("Only a node's box can hold a layout of its own; the content is left out");
        return *this;
    }
    LayoutBox box = *this;
    // The content does not count in MinimumSize, so a node's box must be large enough for it by
    // itself.
    box.boxes = {std::move(content)};
    return box;
}

// Along its line a container adds up its boxes and the gaps between them; across it takes the
// largest. A column with spacing 10 holding 100 x 40 and 80 x 60 needs 100 x 110. Padding is added
// last, so it comes on top of a size given to Minimum.
Vec2 LayoutBox::MinimumSize() const {
    Vec2 content = minimum;
    if (kind == Kind::Column || kind == Kind::Row) {
        bool column = kind == Kind::Column;
        Vec2 line;
        for (const LayoutBox& box : boxes) {
            Vec2 need = box.NeedIn(kind);
            if (column) {
                line = {std::max(line.x, need.x), line.y + need.y};
            } else {
                line = {line.x + need.x, std::max(line.y, need.y)};
            }
        }
        // The check for an empty list matters: size() is unsigned, and 0 - 1 would wrap to a huge
        // count.
        float gaps = boxes.empty() ? 0.0f : spacing * static_cast<float>(boxes.size() - 1);
        content = Max(content, column ? Vec2{line.x, line.y + gaps} : Vec2{line.x + gaps, line.y});
    } else if (kind == Kind::Overlay) {
        for (const LayoutBox& box : boxes) {
            content = Max(content, box.MinimumSize());
        }
    }
    return {content.x + padding.left + padding.right, content.y + padding.top + padding.bottom};
}

Vec2 LayoutBox::NeedIn(Kind container) const {
    Vec2 need = MinimumSize();
    if (kind == Kind::Gap) {
        // A gap is room along its line only: it never widens a column or heightens a row.
        return container == Kind::Column ? Vec2{0.0f, need.y} : Vec2{need.x, 0.0f};
    }
    return need;
}

// The outermost box skips Place, so its own fill weights and edge have no effect here.
void LayoutBox::Arrange(const Node& frame) const {
    if (kind != Kind::Gap) {
        PlaceIn(frame, Inside(CanvasRect::OfNode(frame), padding));
    }
}

void LayoutBox::Fit(Node& frame, Vec2 atLeast) const {
    // The size has to be set first, because Arrange reads the frame's rectangle. It also replaces
    // a larger earlier size, so a frame can shrink.
    frame.SetSize(Max(MinimumSize(), atLeast));
    Arrange(frame);
}

void LayoutBox::Place(const Node& frame, CanvasRect room) const {
    if (kind == Kind::Gap) {
        return;
    }
    CanvasRect inner = Inside(room, padding);
    Vec2 least = MinimumSize();
    // MinimumSize includes the padding, but inner has already lost it; taking it off here avoids
    // counting it twice.
    least = {least.x - padding.left - padding.right, least.y - padding.top - padding.bottom};
    // A box that fills still keeps its minimum, so in a room too small it sticks out instead of
    // shrinking.
    Vec2 size{fill.x > 0.0f ? std::max(inner.width, least.x) : least.x,
              fill.y > 0.0f ? std::max(inner.height, least.y) : least.y};
    Vec2 at = Share(edge);
    // The edge's share splits the leftover room: a box 40 wide in 100 starts at 0, 30 or 60 for
    // left, centre or right. When the box is larger the leftover is negative, and a centred box
    // sticks out equally on both sides.
    PlaceIn(frame, {inner.left + (inner.width - size.x) * at.x, inner.bottom + (inner.height - size.y) * at.y, size.x,
                    size.y});
}

void LayoutBox::PlaceIn(const Node& frame, CanvasRect own) const {
    switch (kind) {
        case Kind::View: PlaceView(frame, own); break;
        case Kind::Column:
        case Kind::Row: PlaceLine(frame, own); break;
        case Kind::Overlay:
            for (const LayoutBox& box : boxes) {
                box.Place(frame, own);
            }
            break;
        case Kind::Gap: break;
    }
}

// Gives each box its need plus its share of the spare length. In a row 500 long with spacing 10,
// needs of 100 and 90 leave 300 spare; weights 1 and 3 turn them into 175 and 315, which with the
// gap make 500 again.
void LayoutBox::PlaceLine(const Node& frame, CanvasRect inner) const {
    bool column = kind == Kind::Column;
    float length = column ? inner.height : inner.width;
    float needed = boxes.empty() ? 0.0f : spacing * static_cast<float>(boxes.size() - 1);
    float weights = 0.0f;
    for (const LayoutBox& box : boxes) {
        Vec2 need = box.NeedIn(kind);
        needed += column ? need.y : need.x;
        weights += column ? box.fill.y : box.fill.x;
    }
    // A line too short has no spare, so its boxes keep their needs and run past the far end.
    float spare = std::max(0.0f, length - needed);
    // With nothing to fill, the boxes keep together in the middle of the line.
    float cursor = weights > 0.0f ? 0.0f : spare * 0.5f;
    for (const LayoutBox& box : boxes) {
        Vec2 need = box.NeedIn(kind);
        float weight = column ? box.fill.y : box.fill.x;
        float extent = (column ? need.y : need.x) + (weights > 0.0f ? spare * weight / weights : 0.0f);
        if (column) {
            // y points up, so a column counts down from the top, and the box's lower edge lies its
            // whole extent below the cursor.
            box.Place(frame, {inner.left, inner.top() - cursor - extent, inner.width, extent});
        } else {
            box.Place(frame, {inner.left + cursor, inner.bottom, extent, inner.height});
        }
        cursor += extent + spacing;
    }
}

void LayoutBox::PlaceView(const Node& frame, CanvasRect own) const {
    // Positions are written in the parent's space, so under another parent they would mean a
    // different place. Content held by the node is skipped too.
    if (node->parent() != &frame) {
        Log::Get().error("Node \"{0}\" is laid out in \"{1}\", which is not its parent; it stays where it is",
                         node->name(), frame.name());
        return;
    }
    node->SetSize({own.width, own.height});
    Vec2 pivot = node->pivot();
    // A node's position is that of its pivot: with left 100, width 200 and a pivot of 0.5, x
    // becomes 200.
    node->SetLocalPosition({own.left + own.width * pivot.x, own.bottom + own.height * pivot.y});
    for (const LayoutBox& content : boxes) {
        // Runs after SetSize, so the content is measured against the node's new rectangle, in the
        // node's own space.
        content.Place(*node, CanvasRect::OfNode(*node));
    }
}
