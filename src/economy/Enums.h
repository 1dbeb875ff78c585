#pragma once

#include <cstdint>

// Kind of station: a branch of the tree, the monkey lift, or the silo with its sellers.
enum class Location : std::int32_t {
    Kitchen = 0,
    Elevator = 1,
    Restaurant = 2,
};

// Rank of a manager fairy.
enum class Experience : std::int32_t {
    Junior = 0,
    Senior = 1,
    Expert = 2,
    Master = 3,
};

// The timed skill a manager fires at its station.
enum class ManagerSkill : std::int32_t {
    UpgradeCost = 0,
    WalkingSpeed = 1,
    CookingSpeed = 2,
    LoadingSpeed = 3,
    MovementSpeed = 4,
    LoadExpansion = 5,
};

// Where a manager's skill stands: can be fired, is running, or is cooling down.
enum class ManagerState : std::int32_t {
    Ready = 0,
    Boosting = 1,
    Cooldown = 2,
};

// The six achievements, by number; the number keys each one's stored state.
enum class Badge : std::int32_t {
    GreenShield = 0,
    FriendlyBird = 1,
    SlothMotivator = 2,
    CloudScatter = 3,
    ToucanSpotter = 4,
    SpinMaster = 5,
};
