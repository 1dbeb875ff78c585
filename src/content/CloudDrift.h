#pragma once

#include "platform/engine/Controller.h"

// Moves a cloud slowly across the sky and brings it back in on the other side.
class CloudDrift : public Controller {
public:
    CloudDrift() { UpdateOnlyDraws(); }
    // Canvas units per second; negative drifts to the left.
    float speed = 12.0f;
    // The horizontal stretch the cloud wraps around in, in its parent's space.
    float left = -250.0f;
    float right = 1330.0f;

    void Update(double deltaTime) override;
    // Only the picture moves.
    bool UpdateIsDue() const override { return false; }
};
