#pragma once

// Production figures of the lift at one level.
struct ElevatorProperties {
    double load = 0.0;            // fruit per trip
    double loadingSpeed = 0.0;    // fruit per second while loading or unloading
    double transportation = 0.0;  // fruit per second the lift moves
    float movementSpeed = 0.0f;   // scene units per second

    bool operator==(const ElevatorProperties&) const = default;
};
