/*
 * Moves its node sideways by speed and, once past one edge, sets it on the other.
 */
#include "content/CloudDrift.h"

#include "platform/engine/Node.h"

void CloudDrift::Update(double deltaTime) {
    Vec2 place = node()->localPosition();
    place.x += speed * static_cast<float>(deltaTime);
    if (place.x > right) {
        place.x = left;
    } else if (place.x < left) {
        place.x = right;
    }
    node()->SetLocalPosition(place);
}
