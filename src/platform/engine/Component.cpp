/*
 * Finds a component's scene through its node and queues the component there for removal.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

Scene* Component::scene() const {
    return owner ? owner->scene() : nullptr;
}

void Component::Destroy() {
    if (destroying) {
        return;
    }
    // Set before queuing, so repeated calls do not queue it twice.
    destroying = true;
    if (Scene* holder = scene()) {
        holder->QueueDestroy(*this);
    }
}
