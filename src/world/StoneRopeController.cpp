/*
 * Recomputes the rope's height and position on each update, so that its top edge stays put while
 * its lower end follows the cabin.
 */
#include "world/StoneRopeController.h"

#include <algorithm>

#include "platform/engine/Node.h"

void StoneRopeController::Update(double) {
    Node* rope = node();
    if (cabin == nullptr || rope->parent() == nullptr) {
        return;
    }
    // In the rope's parent's space; the same parent needs no round trip through the canvas.
    float cabinY = cabin->parent() == rope->parent() ? cabin->localPosition().y
                                                      : rope->parent()->InverseTransformPoint(cabin->position()).y;
    Vec2 size = rope->size();
    Vec2 at = rope->localPosition();
    float pivot = rope->pivot().y;
    float top = at.y + (1.0f - pivot) * size.y;
    // With pivot 0.5, height 100 and y 0 the top is 50; a bottom at -180 gives height 230 and y
    // -65, top still 50. The cap at top keeps the height from going negative.
    float bottom = std::min(cabinY + aboveCabin, top);
    float height = top - bottom;
    if (height == size.y) {
        return;
    }
    rope->SetSize({size.x, height});
    rope->SetLocalPosition({at.x, bottom + pivot * height});
}

void StoneRopeController::RequiredFields(Wiring& wiring) const { wiring.Need("cabin", cabin); }
