#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "economy/Enums.h"

struct Configuration;

// Where a cloud barrier stands: waiting to be started, clearing, or cleared.
enum class BarrierState : std::int32_t {
    Locked = 0,
    Process = 1,
    Unlocked = 2,
};

// One branch of the tree and the fruit waiting in its box for the lift.
struct KitchenData {
    int level = 1;
    int floor = 0;
    double cash = 0.0;

    bool operator==(const KitchenData&) const = default;
};

// The monkey lift and the fruit it has unloaded at the silo.
struct ElevatorData {
    int level = 1;
    double cash = 0.0;

    bool operator==(const ElevatorData&) const = default;
};

// The silo with its sellers.
struct RestaurantData {
    int level = 1;

    bool operator==(const RestaurantData&) const = default;
};

// The cloud barrier that stands before the next branch.
struct BarrierData {
    BarrierState state = BarrierState::Locked;
    int unlockRemaining = 0;
    int nextBarrierFloor = 0;

    bool operator==(const BarrierData&) const = default;
};

// One running or queued income boost.
struct Boost {
    int duration = 0;
    int effective = 0;
    int remaining = 0;

    bool operator==(const Boost&) const = default;
};

// The running income boosts and the boost time left.
struct BoostData {
    int boostRemaining = 0;
    std::vector<Boost> boosts;

    bool operator==(const BoostData&) const = default;
};

// One kind of boost item in the inventory.
struct Item {
    int duration = 0;
    int effective = 0;
    int itemCount = 0;

    bool operator==(const Item&) const = default;
};

// One manager fairy the player owns, assigned or not, with the phase of its skill.
struct ManagerProfile {
    bool assign = false;
    double price = 0.0;
    int kitchenFloor = 0;
    int remainingTime = 0;
    std::string lastActive;
    Location location = Location::Kitchen;
    ManagerSkill skill = ManagerSkill::UpgradeCost;
    ManagerState state = ManagerState::Ready;
    Experience experience = Experience::Junior;

    bool operator==(const ManagerProfile&) const = default;
};

// State of the free-crystal offer; the time stamps are set by the new game.
struct FreeCoinData {
    bool free = true;
    int watchAds = 0;
    std::string lastTimeWatchAd;
    std::string lastTimeGetFree;

    bool operator==(const FreeCoinData&) const = default;
};

// The sound switches: true means muted.
struct SoundSetting {
    bool sound = false;
    bool music = false;

    bool operator==(const SoundSetting&) const = default;
};

// One saved world: the tree with its branches, the lift, the silo, the barrier, boosts and fairies.
struct Restaurant {
    double idleCash = 0.0;
    std::string dateTime;
    BoostData boost;
    BarrierData barrier;
    ElevatorData elevator;
    RestaurantData restaurant;
    std::vector<KitchenData> kitchen;
    std::vector<ManagerProfile> profile;
    int kitchenRecruitment = 0;
    int elevatorRecruitment = 0;
    int restaurantRecruitment = 0;

    // A blank world, the starting point of reading a save.
    Restaurant() = default;
    // A new world with no branch, stamped with now (a stored local time stamp).
    Restaurant(const Configuration& configuration, const std::string& now);

    bool operator==(const Restaurant&) const = default;
};

// Everything the player owns: one record edited in place by the whole game and saved as one text.
struct Database {
    double cash = 0.0;
    int diamond = 0;
    int targetRestaurant = 0;
    std::vector<Item> item;
    FreeCoinData freeCashData;
    SoundSetting soundSetting;
    std::vector<Restaurant> restaurant;
    std::vector<int> tutorialCompleted;

    // A blank record, the starting point of reading a save.
    Database() = default;
    // A new game: the configured start money and one new world, stamped with now.
    Database(const Configuration& configuration, const std::string& now);

    bool operator==(const Database&) const = default;
};
