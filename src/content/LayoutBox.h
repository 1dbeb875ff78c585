#pragma once

#include <vector>

#include "platform/engine/CanvasRect.h"
#include "platform/engine/Vec2.h"

class Component;
class Node;

// The named points of a rectangle that a box holds to when it has more room than it fills.
enum class Edge { Centre, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// Empty room kept on each side of a box, in canvas units.
struct Padding {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    static constexpr Padding All(float each) { return {each, each, each, each}; }
    static constexpr Padding Sides(float leftAndRight, float topAndBottom) {
        return {leftAndRight, topAndBottom, leftAndRight, topAndBottom};
    }
};

// A view declared as nested boxes instead of placed by hand: a node, a gap, or a column, a row or
// an overlay of boxes. A box never gets less than its minimum size (a node's: its size when the box
// is made; a container's: what its boxes need); room beyond that goes to the boxes that fill, in
// proportion to their weights, and a box that does not fill holds to its edge (the centre unless
// told). Arrange places once, when called: a node hidden later keeps its room.
//
//     LayoutBox::Column(24.0f, {LayoutBox::Of(title), LayoutBox::Of(body).Fill(), LayoutBox::Of(ok)})
//         .Arrange(*panel);
class LayoutBox {
public:
    // The node as it is sized now. Its parent must be the node whose rectangle the layout fills
    // (or that a box Holding it fills): positions are written in that parent's space.
    static LayoutBox Of(Node& node);
    // The node of a component: a Text, an Image, a Button.
    static LayoutBox Of(const Component* component);
    // Empty room of a fixed length along its column or row.
    static LayoutBox Gap(float length);
    // Empty room that takes what is left, pushing its neighbours apart.
    static LayoutBox Spring();
    // Boxes top to bottom, spacing apart.
    static LayoutBox Column(float spacing, std::vector<LayoutBox> boxes);
    // Boxes left to right, spacing apart.
    static LayoutBox Row(float spacing, std::vector<LayoutBox> boxes);
    // Boxes over one another, each given the whole room: one that does not fill is anchored to its
    // edge or corner of it (the close button to the top right of a panel).
    static LayoutBox Overlay(std::vector<LayoutBox> boxes);

    // Takes a share of the spare width and height; 0 keeps the minimum.
    LayoutBox Fill(float widthWeight = 1.0f, float heightWeight = 1.0f) const;
    LayoutBox FillWidth() const { return Fill(1.0f, 0.0f); }
    LayoutBox FillHeight() const { return Fill(0.0f, 1.0f); }
    // Never smaller than size (a node's box: instead of the node's own size).
    LayoutBox Minimum(Vec2 size) const;
    LayoutBox Pad(Padding padding) const;
    // Where a box that does not fill sits in its room.
    LayoutBox Align(Edge edge) const;
    // A node's box only: lays content out inside the node's own rectangle once the node is placed,
    // for children of that node (the label of a ribbon).
    LayoutBox Holding(LayoutBox content) const;

    // The least room the box needs, its padding included.
    Vec2 MinimumSize() const;
    // Places the boxes inside the frame node's own rectangle (its size around its pivot); this
    // outermost box takes all of it, less its padding.
    void Arrange(const Node& frame) const;
    // Sizes the frame to its content, at least atLeast, then arranges it.
    void Fit(Node& frame, Vec2 atLeast = {}) const;

private:
    enum class Kind { View, Gap, Column, Row, Overlay };

    LayoutBox(Kind kind, Node* node, Vec2 minimum) : kind(kind), node(node), minimum(minimum) {}

    // The minimum with padding, counted along the axis of the container it stands in.
    Vec2 NeedIn(Kind container) const;
    // Places the box in room, a rectangle in the frame's space: at its minimum size or filling it.
    void Place(const Node& frame, CanvasRect room) const;
    // Places what the box holds in own, the rectangle the box takes.
    void PlaceIn(const Node& frame, CanvasRect own) const;
    void PlaceLine(const Node& frame, CanvasRect inner) const;
    void PlaceView(const Node& frame, CanvasRect inner) const;

    Kind kind;
    Node* node = nullptr;
    Vec2 minimum;
    Vec2 fill;
    Padding padding;
    Edge edge = Edge::Centre;
    float spacing = 0.0f;
    // A container's boxes; a node's box holds its content here.
    std::vector<LayoutBox> boxes;
};
