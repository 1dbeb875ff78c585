/*
 * Measures the straight line between two markers and converts it to scene units: 438 canvas units
 * give 3.0.
 */
#include "production/SceneScale.h"

#include <cmath>

#include "platform/engine/Node.h"

float SceneDistance(const Node* from, const Node* to) {
    if (from == nullptr || to == nullptr) {
        return 0.0f;
    }
    Vec2 delta = to->position() - from->position();
    return std::hypot(delta.x, delta.y) / kCanvasUnitsPerSceneUnit;
}
