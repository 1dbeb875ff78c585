#pragma once

#include "platform/engine/Object.h"

class Node;
class Scene;

// A part attached to a Node (a text, an image, a button, a controller...). The node owns it;
// node() is set right after construction, so constructors must not use it (Awake can).
class Component : public Object {
public:
    Node* node() const { return owner; }
    // The scene of the node, or nullptr while the node belongs to none.
    Scene* scene() const;

    // Removes this component at the end of the frame (at once when its node is in no scene).
    void Destroy();
    // True once Destroy has been called.
    bool isDestroying() const { return destroying; }

protected:
    Component() = default;

private:
    friend class Node;
    friend class Scene;

    Node* owner = nullptr;
    bool destroying = false;
};
