#pragma once

#include "platform/engine/Vec2.h"

class Node;

// An axis-aligned rectangle in a node's own space (y up): what its size covers around its pivot.
struct CanvasRect {
    float left = 0.0f;
    float bottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // The rectangle the node's size and pivot give it.
    static CanvasRect OfNode(const Node& node);

    float right() const { return left + width; }
    float top() const { return bottom + height; }
    // Edges included; an empty rectangle holds nothing.
    bool Contains(Vec2 point) const;
};
