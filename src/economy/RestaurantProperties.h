#pragma once

// Production figures of the silo at one level.
struct RestaurantProperties {
    int waiter = 0;               // number of sellers
    double loadingSpeed = 0.0;    // fruit per second while a seller loads
    double loadPerWaiter = 0.0;   // fruit one seller takes per trip
    double transportation = 0.0;  // fruit per second the silo sells
    float walkingSpeed = 0.0f;    // scene units per second

    bool operator==(const RestaurantProperties&) const = default;
};
