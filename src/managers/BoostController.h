#pragma once

// A station's skill multipliers, raised while its fairy's skill runs. The station's workers read
// them where they use them; every field at its neutral value means no skill runs.
struct BoostController {
    // Percent taken off every upgrade price of the station.
    int upgradeCostReduced = 0;
    float walkingSpeedBoost = 1.0f;
    float cookingSpeedBoost = 1.0f;
    float loadingSpeedBoost = 1.0f;
    float loadExpansionBoost = 1.0f;
    float movementSpeedBoost = 1.0f;

    // Every multiplier back to 1, no cost reduction.
    void Refresh() { *this = BoostController{}; }
};
