#pragma once

// Production figures of one branch at one level.
struct KitchenProperties {
    int transporter = 0;              // number of carriers
    float walkingSpeed = 0.0f;        // scene units per second
    double workingSpeed = 0.0;        // harvest rate, fruit per second
    double totalExtraction = 0.0;     // fruit per second one carrier cycle delivers
    double transporterCapacity = 0.0; // fruit one carrier brings per trip

    bool operator==(const KitchenProperties&) const = default;
};
