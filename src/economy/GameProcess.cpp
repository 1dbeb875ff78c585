/*
 * Works out costs, rates and new managers by reading the tuning through the configuration pointer
 * at call time, so that pointer must be set first. Upgrade prices, level caps and bonus lookups go
 * through Station, which picks the tuning of one location. Branch upgrades and branch capacity
 * both build on GetFloorPrice. The three production methods each derive a rounded load, then a
 * working speed from that load, and pass both to GetTotalPerformance. Only GetManagerProfile
 * consumes random numbers, through Draw; table lookups that find nothing fall back to zero,
 * transparent or empty values.
 */
#include "economy/GameProcess.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "economy/ManagerSkillRules.h"
#include "economy/Rounding.h"

// Expressions that the tuning defines in single precision are written with float operands and
// widened to double afterwards; the growth factors are raised to powers in the hundreds, so a
// factor computed in double instead would move prices visibly.

namespace {

// Fully transparent black: the colour of a rank the table does not know.
constexpr Color kNoColor{0.0f, 0.0f, 0.0f, 0.0f};

// Walks a rate table from start: x loses each entry's rate in turn, and the first entry that brings
// it to 0 or below is the one drawn. Returns nullptr when no entry does.
template <class Entry>
const Entry* WalkRates(const std::vector<Entry>& table, std::size_t start, int x) {
    // With rates 50, 30 and 20, a draw of 60 leaves 10 after the first entry and -20 after the
    // second, so the second is chosen. The remainder is 64 bits wide so that subtracting int rates
    // cannot overflow.
    std::int64_t left = x;
    for (std::size_t i = start; i < table.size(); ++i) {
        left -= table[i].rate;
        if (left <= 0) {
            return &table[i];
        }
    }
    // Reached when start lies past the end of the table or the rates add up to less than x. The
    // caller then keeps the value it already had.
    return nullptr;
}

// Gives the total that Draw takes as its exclusive upper limit. It must be called with the same
// start as the WalkRates that follows, or the draw would not fit the entries being walked.
template <class Entry>
int SumRates(const std::vector<Entry>& table, std::size_t start) {
    // Summed in 64 bits and capped on return, so large rates cannot wrap into a negative total,
    // which Draw would treat as nothing to draw.
    std::int64_t total = 0;
    for (std::size_t i = start; i < table.size(); ++i) {
        total += table[i].rate;
    }
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

// How many of the listed levels the station has reached, counting the level it is at.
int LevelsReached(const std::vector<int>& levels, int level) {
    // Counts over the whole list, so its order does not matter. With levels 10, 50 and 100, a
    // station at level 50 has reached 2.
    return static_cast<int>(std::count_if(levels.begin(), levels.end(), [level](int l) { return l <= level; }));
}

}  // namespace

// The bonus pointer in the result refers into the configuration record and does not own the table,
// so the result should not outlive that record.
GameProcess::StationTuning GameProcess::Station(Location location) const {
    switch (location) {
        case Location::Elevator: {
            const auto& elevator = configuration->elevator;
            return {elevator.maxLevel, elevator.upgradePriceFactor, elevator.baseUpgradePrice, &elevator.bonus};
        }
        case Location::Restaurant: {
            const auto& restaurant = configuration->restaurant;
            return {restaurant.maxLevel, restaurant.upgradePriceFactor, restaurant.baseUpgradePrice, &restaurant.bonus};
        }
        // Takes the branches as well as any value outside the enumeration. The base price is 0
        // because GetUpgradePrice puts the floor price in its place.
        default: {
            const auto& kitchen = configuration->kitchen;
            return {kitchen.maxLevel, kitchen.upgradePriceFactor, 0, &kitchen.bonus};
        }
    }
}

// Turns a growth percentage into a ratio: a factor of 25 gives 125 / 100 = 1.25. GetUpgradePrice
// and GetMaxUpgradeLevel must share this value, since the second inverts the first.
float GameProcess::PriceRatio(Location location) const {
    return (Station(location).upgradePriceFactor + 100.0f) / 100.0f;
}

int GameProcess::GetMaxLevel(Location location) const {
    return Station(location).maxLevel;
}

// Sums a geometric series in closed form, where the single step from level n costs base * r^n.
// With base 100, r = 2, level 1 and step 2 the result is 100 * (8 - 2) / 1 = 600, which is 200 +
// 400. The division by r - 1 needs a growth factor other than 0.
double GameProcess::GetUpgradePrice(int level, int step, int reduce, Location location, int floor) const {
    // A branch's upgrades are priced from its own floor price.
    double base = location == Location::Elevator || location == Location::Restaurant
                      ? static_cast<double>(Station(location).baseUpgradePrice)
                      : GetFloorPrice(floor);
    float ratio = PriceRatio(location);
    float ratioLessOne = ratio - 1.0f;
    double r = ratio;
    double from = level;
    double price = RoundEven(base * (std::pow(r, from + step) - std::pow(r, from)) / ratioLessOne);
    // The discount comes off after rounding, so the result can have a fraction: a price of 333
    // with reduce 50 becomes 166.5.
    return price + (price / -100.0) * reduce;
}

// Solves the series of GetUpgradePrice for the number of steps: n = log(cash / next * (r - 1) + 1)
// / log(r). With r = 2, a next price of 200 and cash of 700 this is log(4.5) / log(2), about 2.17,
// so 2 levels; they cost 200 + 400.
int GameProcess::GetMaxUpgradeLevel(double cash, int reduce, int level, Location location, int floor) const {
    int maxLevel = GetMaxLevel(location);
    float ratio = PriceRatio(location);
    float ratioLessOne = ratio - 1.0f;
    // The price of one step already includes the discount, so the formula needs no further
    // correction for reduce. The floor matters only to branches; the lift and the silo have a base
    // price of their own.
    double nextPrice = GetUpgradePrice(level, 1, reduce, location, location == Location::Kitchen ? floor : 0);
    int levels = TruncToInt(std::log(cash / nextPrice * ratioLessOne + 1.0) / std::log(static_cast<double>(ratio)));
    // Added in 64 bits because a very large cash amount can give a count near the int limit. With
    // a highest level of 800, a station at 790 that could afford 25 levels gets 10.
    if (static_cast<std::int64_t>(levels) + level > maxLevel) {
        return static_cast<int>(static_cast<std::int64_t>(maxLevel) - level);
    }
    return levels;
}

// Takes the first entry above level, so the bonus table must be in ascending order. With rewards
// at 10, 25 and 50, level 10 gives 25, because a reward at the current level counts as reached.
int GameProcess::GetNextBonusAtLevel(int level, Location location) const {
    const auto& bonus = *Station(location).bonus;
    for (const auto& entry : bonus) {
        if (entry.level > level) {
            return entry.level;
        }
    }
    return INT_MAX;
}

// Finds the first entry above level and returns the one before it. With rewards at 10, 25 and 50,
// level 30 gives 25 and level 5 gives 0; from level 50 on no entry lies above, so the result is 0
// again.
int GameProcess::GetLastBonusAtLevel(int level, Location location) const {
    const auto& bonus = *Station(location).bonus;
    for (std::size_t i = 0; i < bonus.size(); ++i) {
        if (bonus[i].level > level) {
            return i == 0 ? 0 : bonus[i - 1].level;
        }
    }
    return 0;
}

// Selects the entry by the same test as GetNextBonusAtLevel, so for one level both describe the
// same reward. The first parameter has no influence on the result.
int GameProcess::GetDiamondBonus(int /*nextLevel*/, int currentLevel, Location location) const {
    for (const auto& entry : *Station(location).bonus) {
        if (entry.level > currentLevel) {
            return entry.superCash;
        }
    }
    return 0;
}

double GameProcess::GetTotalPerformance(int loop, float distance, float movementSpeed, double workingSpeed,
                                        double capacity) const {
    // The way there and back, in seconds. With distance 10 and speed 2 it is 10 s; a capacity of
    // 100 at working speed 20 adds 5 s per loop, so one loop yields 100 / 15, rounded to 7 per
    // second.
    float walkingTime = 2.0f * distance / movementSpeed;
    return RoundEven(capacity / (capacity / workingSpeed * loop + walkingTime));
}

double GameProcess::GetFloorPrice(int floor) const {
    const auto& kitchen = configuration->kitchen;
    // Integer division makes the extra barrier factor jump once per barrierStep floors: with a
    // step of 5, floors 0 to 4 give 0 and floors 5 to 9 give 1. The step must not be 0.
    int steps = floor / kitchen.barrierStep;
    // With a base of 10, a price factor of 2, a barrier factor of 3 and a step of 5, floor 5 costs
    // 32 * 10 * 3 = 960. Floor 0 costs just the base.
    return RoundEven(std::pow(static_cast<double>(kitchen.unlockPriceFactor), floor) * kitchen.baseUnlockPrice *
                     std::pow(static_cast<double>(kitchen.unlockBarrierFactor), steps));
}

int GameProcess::GetFloorPrice(int floor, double idleCash) const {
    const auto& kitchen = configuration->kitchen;
    // No income buys the branch only at the most; tested as a zero of either sign, since the
    // quotient below would be an infinity of that sign (or 0/0 for a free branch).
    if (idleCash == 0.0) {
        return kitchen.maxSuperCashUnlock;
    }
    // Price over income per second gives seconds, and 60 turns them into minutes. A price of
    // 120000 at an income of 100 is 1200 s, so 20 crystals before the limits apply; a started
    // minute is dropped.
    int crystals = TruncToInt(GetFloorPrice(floor) / idleCash / 60.0);
    if (crystals < kitchen.minSuperCashUnlock) {
        return kitchen.minSuperCashUnlock;
    }
    if (crystals > kitchen.maxSuperCashUnlock) {
        return kitchen.maxSuperCashUnlock;
    }
    return crystals;
}

KitchenProperties GameProcess::GetKitchenProperties(float distance, int floor, int level, float multiplier) const {
    const auto& kitchen = configuration->kitchen;
    double price = GetFloorPrice(floor);
    double capacityFactor = kitchen.transporterCapacityFactor;
    float loadGrowth = (kitchen.upgradeBonusFactor + 100.0f) / 100.0f;

    KitchenProperties properties;
    // The quotient equals capacityFactor^(1 - floor): floor 0 gets the price times the factor,
    // floor 1 the plain price, floor 2 the price divided by the factor. Growth uses level - 1, so
    // level 1 is the ungrown load.
    properties.transporterCapacity =
        RoundEven(price * (capacityFactor / std::pow(capacityFactor, floor)) *
                  std::pow(static_cast<double>(loadGrowth), static_cast<double>(level) - 1.0) * multiplier);
    // Derived from the rounded capacity, so it must follow it. The multiplier therefore reaches
    // speed and extraction as well, through the capacity.
    properties.workingSpeed = RoundEven(properties.transporterCapacity / kitchen.baseCookingTime);
    properties.walkingSpeed = kitchen.baseWalkingSpeed;
    properties.transporter = 1 + LevelsReached(kitchen.bonusTransporterLevel, level);
    // The rate of a single worker cycle; the number of transporters is not multiplied in.
    properties.totalExtraction = GetTotalPerformance(1, distance, kitchen.baseWalkingSpeed, properties.workingSpeed,
                                                     properties.transporterCapacity);
    return properties;
}

ElevatorProperties GameProcess::GetElevatorProperties(float distance, int level) const {
    const auto& elevator = configuration->elevator;
    // The factor is a surcharge on the base price: a loadFactor of 50 with a base of 200 gives a
    // first load of 300.
    float firstLoad = (elevator.loadFactor + 100.0f) / 100.0f * static_cast<float>(elevator.baseUpgradePrice);
    float loadGrowth = (elevator.upgradeLoadBonusFactor + 100.0f) / 100.0f;
    // Speed grows linearly while the load grows geometrically. Level 1 already includes one
    // increment: base 2 with a factor of 10 gives 3 at level 5.
    float speed = elevator.baseMovementSpeed +
                  elevator.baseMovementSpeed * (elevator.movementSpeedFactor / 100.0f) * static_cast<float>(level);

    ElevatorProperties properties;
    properties.load = RoundEven(static_cast<double>(firstLoad) *
                                std::pow(static_cast<double>(loadGrowth), static_cast<double>(level) - 1.0));
    properties.loadingSpeed = RoundEven(properties.load / elevator.baseLoadingTime);
    properties.movementSpeed = static_cast<float>(RoundEven2(speed));
    // Uses the rounded speed stored above, so the rate agrees with the other figures in the
    // result.
    properties.transportation =
        GetTotalPerformance(1, distance, properties.movementSpeed, properties.loadingSpeed, properties.load);
    return properties;
}

RestaurantProperties GameProcess::GetRestaurantProperties(float distance, int level) const {
    const auto& restaurant = configuration->restaurant;
    // Here the factor is a plain share of the base price, unlike the lift's surcharge: 50 with a
    // base of 200 gives 100, not 300.
    float firstLoad = restaurant.loadFactor / 100.0f * static_cast<float>(restaurant.baseUpgradePrice);
    float loadGrowth = (restaurant.upgradeLoadBonusFactor + 100.0f) / 100.0f;

    RestaurantProperties properties;
    properties.loadPerWaiter = RoundEven(static_cast<double>(firstLoad) *
                                         std::pow(static_cast<double>(loadGrowth), static_cast<double>(level) - 1.0));
    properties.loadingSpeed = RoundEven(properties.loadPerWaiter / restaurant.baseLoadingTime);
    properties.walkingSpeed = restaurant.baseWalkingSpeed;
    properties.waiter = 1 + LevelsReached(restaurant.bonusWaiterLevel, level);
    // A seller works two loads' time per trip: taking the load at the pile and selling it.
    properties.transportation = GetTotalPerformance(2, distance, restaurant.baseWalkingSpeed, properties.loadingSpeed,
                                                    properties.loadPerWaiter);
    return properties;
}

double GameProcess::GetManagerFruitPrice(int count, Location position) const {
    float factor;
    int basePrice;
    switch (position) {
        case Location::Kitchen:
            factor = configuration->kitchen.hireManagerFactor;
            basePrice = configuration->kitchen.baseManagerPrice;
            break;
        case Location::Elevator:
            factor = configuration->elevator.hireManagerFactor;
            basePrice = configuration->elevator.baseManagerPrice;
            break;
        case Location::Restaurant:
            factor = configuration->restaurant.hireManagerFactor;
            basePrice = configuration->restaurant.baseManagerPrice;
            break;
        default:
            // An unknown location costs nothing here, whereas Station would read the branches'
            // tuning for it.
            return 0.0;
    }
    // The first manager, with count 0, costs the base price and each further one multiplies it:
    // factor 3 and base 100 give 900 for count 2.
    return RoundEven(std::pow(static_cast<double>(factor), count) * basePrice);
}

int GameProcess::GetManagerCrystalPrice(int count) const {
    // Grows linearly, unlike the fruit price: a multiplier of 25 gives 25 for count 0 and 100 for
    // count 3. Widening before adding 1 keeps the largest int from overflowing.
    float crystals = configuration->general.crystalFairyUpgreadMultiplier *
                     static_cast<float>(static_cast<std::int64_t>(count) + 1);
    return TruncToInt(RoundEven(crystals));
}

int GameProcess::Draw(int total) {
    // Returns without touching the random source, so an empty table uses up no draw.
    if (total <= 0) {
        return 0;
    }
    Random& source = random != nullptr ? *random : ownRandom;
    return source.Range(0, total);
}

ManagerProfile GameProcess::GetManagerProfile(Location location, double price, bool noJunior) {
    ManagerProfile profile;
    profile.price = price;
    profile.location = location;

    const auto& ranks = configuration->experienceRate;
    // Skips the first row of the table rather than testing for the rank, so Junior has to stay in
    // row 0.
    std::size_t firstRank = noJunior ? 1 : 0;
    if (const auto* rank = WalkRates(ranks, firstRank, Draw(SumRates(ranks, firstRank)))) {
        profile.experience = rank->experience;
    }

    const auto& skills = configuration->skillRate;
    int skillTotal = SumRates(skills, 0);
    // Draws again until the station can use the skill, which leaves the odds among the allowed
    // skills in proportion to each other. The table must offer at least one allowed skill that can
    // be drawn, since nothing else ends the loop.
    do {
        if (const auto* skill = WalkRates(skills, 0, Draw(skillTotal))) {
            profile.skill = skill->skill;
        }
    } while (!IsSkillAllowedAt(location, profile.skill));
    return profile;
}

// The result points into the configuration record; when a pair is listed twice, the first entry
// counts.
const Configuration::SkillEffective* GameProcess::FindSkillEffective(Experience experience,
                                                                      ManagerSkill skill) const {
    for (const auto& entry : configuration->skillEffective) {
        if (entry.experience == experience && entry.skill == skill) {
            return &entry;
        }
    }
    return nullptr;
}

const Configuration::ExperienceRate* GameProcess::FindExperienceRate(Experience experience) const {
    for (const auto& entry : configuration->experienceRate) {
        if (entry.experience == experience) {
            return &entry;
        }
    }
    return nullptr;
}

const Configuration::SkillRate* GameProcess::FindSkillRate(ManagerSkill skill) const {
    for (const auto& entry : configuration->skillRate) {
        if (entry.skill == skill) {
            return &entry;
        }
    }
    return nullptr;
}

int GameProcess::GetManagerSkillDuration(Experience experience, ManagerSkill skill) const {
    const auto* entry = FindSkillEffective(experience, skill);
    return entry != nullptr ? entry->remaining : 0;
}

int GameProcess::GetManagerSkillCooldown(Experience experience, ManagerSkill skill) const {
    const auto* entry = FindSkillEffective(experience, skill);
    return entry != nullptr ? entry->cooldown : 0;
}

int GameProcess::GetManagerSkillEffective(Experience experience, ManagerSkill skill) const {
    const auto* entry = FindSkillEffective(experience, skill);
    return entry != nullptr ? entry->effective : 0;
}

Color GameProcess::GetManagerTextColor(Experience experience) const {
    const auto* entry = FindExperienceRate(experience);
    return entry != nullptr ? entry->textColor : kNoColor;
}

Color GameProcess::GetManagerBorderColor(Experience experience) const {
    const auto* entry = FindExperienceRate(experience);
    return entry != nullptr ? entry->borderColor : kNoColor;
}

std::string GameProcess::GetManagerAvatarSprite(Experience experience) const {
    const auto* entry = FindExperienceRate(experience);
    return entry != nullptr ? entry->avatar : std::string();
}

std::string GameProcess::GetManagerSkillSprite(ManagerSkill skill, bool value) const {
    const auto* entry = FindSkillRate(skill);
    if (entry == nullptr) {
        return {};
    }
    return value ? entry->enableSprite : entry->disableSprite;
}

std::string GameProcess::DisableManagerSkillSprite(ManagerSkill skill) const {
    const auto* entry = FindSkillRate(skill);
    return entry != nullptr ? entry->cooldownSprite : std::string();
}

float GameProcess::GetTreeRewardForGameSharing() const {
    return configuration->reward.treeRewardBySharingGame;
}

float GameProcess::GetTreeRewardByWatchingAd() const {
    return configuration->reward.treeRewardByWatchingAd;
}

void GameProcess::RequiredFields(Wiring& wiring) const {
    // Only the tuning is required. The random source may stay null because Draw then falls back to
    // ownRandom.
    wiring.Need("configuration", configuration);
}
