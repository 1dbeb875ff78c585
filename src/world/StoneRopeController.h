#pragma once

#include "platform/engine/Controller.h"

class Node;

// The lift's rope: its top stays at the pulley, where the tree's growth puts it, and its lower end
// follows the cabin up and down the shaft.
class StoneRopeController : public Controller {
public:
    // Wired by the scene builder; a node beside the rope, under the same scrolled content.
    Node* cabin = nullptr;
    // Where the rope meets the cabin, above the cabin's centre.
    float aboveCabin = 0.0f;

    void Update(double deltaTime) override;
    // The rope is only a picture: nothing waits for it to follow.
    bool UpdateIsDue() const override { return false; }

protected:
    void RequiredFields(Wiring& wiring) const override;
};
