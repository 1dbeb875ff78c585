#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "economy/Enums.h"
#include "economy/SavedField.h"

struct Configuration;

// Each record is followed by its table of saved fields (economy/SavedField.h): the keys in the order
// they are written, the member each one fills and the rule a value read back must meet. Add a field
// to the struct and to its table, and the writer, the reader and the check of amounts all follow.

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

// A branch as saved.
inline constexpr auto kKitchenDataFields = std::tuple{
    SavedField::Level("level", &KitchenData::level),
    SavedField::NotNegative("floor", &KitchenData::floor),
    SavedField::NotNegativeAmount("cash", &KitchenData::cash),
};

// The monkey lift and the fruit it has unloaded at the silo.
struct ElevatorData {
    int level = 1;
    double cash = 0.0;

    bool operator==(const ElevatorData&) const = default;
};

// The lift as saved.
inline constexpr auto kElevatorDataFields = std::tuple{
    SavedField::Level("level", &ElevatorData::level),
    SavedField::NotNegativeAmount("cash", &ElevatorData::cash),
};

// The silo with its sellers.
struct RestaurantData {
    int level = 1;

    bool operator==(const RestaurantData&) const = default;
};

// The silo as saved.
inline constexpr auto kRestaurantDataFields = std::tuple{
    SavedField::Level("level", &RestaurantData::level),
};

// The cloud barrier that stands before the next branch.
struct BarrierData {
    BarrierState state = BarrierState::Locked;
    int unlockRemaining = 0;
    int nextBarrierFloor = 0;
    // The sloth's wake has been paid for and its branch is still to come: set at the press, cleared
    // in the frame the branch is added, so that a game quit meanwhile adds it at the next start.
    bool wakePaid = false;

    bool operator==(const BarrierData&) const = default;
};

// The barrier as saved.
inline constexpr auto kBarrierDataFields = std::tuple{
    SavedField::Enumeration("state", &BarrierData::state, BarrierState::Unlocked),
    SavedField::WholeNumber("unlockRemaining", &BarrierData::unlockRemaining),
    SavedField::NotNegative("nextBarrierFloor", &BarrierData::nextBarrierFloor),
    SavedField::Mark("wakePaid", &BarrierData::wakePaid),
};

// One running or queued income boost.
struct Boost {
    int duration = 0;
    int effective = 0;
    int remaining = 0;

    bool operator==(const Boost&) const = default;
};

// A boost as saved.
inline constexpr auto kBoostFields = std::tuple{
    SavedField::WholeNumber("duration", &Boost::duration),
    SavedField::WholeNumber("effective", &Boost::effective),
    SavedField::WholeNumber("remaining", &Boost::remaining),
};

// The running income boosts and the boost time left.
struct BoostData {
    int boostRemaining = 0;
    std::vector<Boost> boosts;

    bool operator==(const BoostData&) const = default;
};

// The boosts as saved.
inline constexpr auto kBoostDataFields = std::tuple{
    SavedField::WholeNumber("boostRemaining", &BoostData::boostRemaining),
    SavedField::RecordList("boosts", &BoostData::boosts, kBoostFields),
};

// One kind of boost item in the inventory.
struct Item {
    int duration = 0;
    int effective = 0;
    int itemCount = 0;

    bool operator==(const Item&) const = default;
};

// An inventory entry as saved.
inline constexpr auto kItemFields = std::tuple{
    SavedField::WholeNumber("duration", &Item::duration),
    SavedField::WholeNumber("effective", &Item::effective),
    SavedField::NotNegative("itemCount", &Item::itemCount),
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

// A fairy as saved.
inline constexpr auto kManagerProfileFields = std::tuple{
    SavedField::Flag("assign", &ManagerProfile::assign),
    SavedField::NotNegativeAmount("price", &ManagerProfile::price),
    SavedField::NotNegative("kitchenFloor", &ManagerProfile::kitchenFloor),
    SavedField::WholeNumber("remainingTime", &ManagerProfile::remainingTime),
    SavedField::Text("lastActive", &ManagerProfile::lastActive),
    SavedField::Enumeration("location", &ManagerProfile::location, Location::Restaurant),
    SavedField::Enumeration("skill", &ManagerProfile::skill, ManagerSkill::LoadExpansion),
    SavedField::Enumeration("state", &ManagerProfile::state, ManagerState::Cooldown),
    SavedField::Enumeration("experience", &ManagerProfile::experience, Experience::Master),
};

// State of the free-crystal offer; the time stamps are set by the new game.
struct FreeCoinData {
    bool free = true;
    int watchAds = 0;
    std::string lastTimeWatchAd;
    std::string lastTimeGetFree;

    bool operator==(const FreeCoinData&) const = default;
};

// The free-crystal offer as saved.
inline constexpr auto kFreeCoinDataFields = std::tuple{
    SavedField::Flag("free", &FreeCoinData::free),
    SavedField::NotNegative("watchAds", &FreeCoinData::watchAds),
    SavedField::Text("lastTimeWatchAd", &FreeCoinData::lastTimeWatchAd),
    SavedField::Text("lastTimeGetFree", &FreeCoinData::lastTimeGetFree),
};

// The sound switches: true means muted.
struct SoundSetting {
    bool sound = false;
    bool music = false;

    bool operator==(const SoundSetting&) const = default;
};

// The sound switches as saved.
inline constexpr auto kSoundSettingFields = std::tuple{
    SavedField::Flag("sound", &SoundSetting::sound),
    SavedField::Flag("music", &SoundSetting::music),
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

// A world as saved. Reading also checks that an assigned branch fairy names a branch of its world.
inline constexpr auto kRestaurantFields = std::tuple{
    SavedField::NotNegativeAmount("idleCash", &Restaurant::idleCash),
    SavedField::Text("dateTime", &Restaurant::dateTime),
    SavedField::Nested("boost", &Restaurant::boost, kBoostDataFields),
    SavedField::Nested("barrier", &Restaurant::barrier, kBarrierDataFields),
    SavedField::Nested("elevator", &Restaurant::elevator, kElevatorDataFields),
    SavedField::Nested("restaurant", &Restaurant::restaurant, kRestaurantDataFields),
    SavedField::RecordList("kitchen", &Restaurant::kitchen, kKitchenDataFields),
    SavedField::RecordList("profile", &Restaurant::profile, kManagerProfileFields),
    SavedField::NotNegative("kitchenRecruitment", &Restaurant::kitchenRecruitment),
    SavedField::NotNegative("elevatorRecruitment", &Restaurant::elevatorRecruitment),
    SavedField::NotNegative("restaurantRecruitment", &Restaurant::restaurantRecruitment),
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

// The whole save. Reading also checks that there is a world and that targetRestaurant names one.
inline constexpr auto kDatabaseFields = std::tuple{
    SavedField::NotNegativeAmount("cash", &Database::cash),
    SavedField::WholeNumber("diamond", &Database::diamond),
    SavedField::WholeNumber("targetRestaurant", &Database::targetRestaurant),
    SavedField::RecordList("item", &Database::item, kItemFields),
    SavedField::Nested("freeCashData", &Database::freeCashData, kFreeCoinDataFields),
    SavedField::Nested("soundSetting", &Database::soundSetting, kSoundSettingFields),
    SavedField::RecordList("restaurant", &Database::restaurant, kRestaurantFields),
    SavedField::WholeNumberList("tutorialCompleted", &Database::tutorialCompleted),
};
