/*
 * Derives a node's rectangle from its size and pivot, and tests points against it.
 */
#include "platform/engine/CanvasRect.h"

#include "platform/engine/Node.h"

CanvasRect CanvasRect::OfNode(const Node& node) {
    Vec2 size = node.size();
    Vec2 pivot = node.pivot();
    // Size 100 x 40 with pivot (0.5, 0) spans x from -50 to 50 and y from 0 to 40.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

bool CanvasRect::Contains(Vec2 point) const {
    if (width <= 0.0f || height <= 0.0f) {
        return false;
    }
    return point.x >= left && point.x <= right() && point.y >= bottom && point.y <= top();
}
