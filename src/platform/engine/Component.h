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
    // For the kinds a finger can reach (buttons, toggles, fields, scroll areas): the node keeps a
    // count of them, and of the scroll areas, under it, so that a hit test passes over the
    // subtrees without one.
    explicit Component(bool takesInput, bool scrolls = false) : input(takesInput), scroll(scrolls) {}

private:
    friend class Node;
    friend class Scene;
    friend class Controller;

    Node* owner = nullptr;
    bool destroying = false;
    bool input = false;
    bool scroll = false;
    // Set by Controller: the tree finds its controllers without asking each component's type.
    bool controller = false;
};
