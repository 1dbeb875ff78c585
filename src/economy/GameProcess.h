#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/ElevatorProperties.h"
#include "economy/Enums.h"
#include "economy/KitchenProperties.h"
#include "economy/RestaurantProperties.h"
#include "platform/engine/Random.h"
#include "platform/engine/Singleton.h"

// The formula service: every price and production figure of the game, computed from the tuning
// record. It keeps no state of its own, so any operation may be called at any time in any order.
class GameProcess : public Singleton<GameProcess> {
public:
    // The tuning record; wired by the scene builder.
    const Configuration* configuration = nullptr;
    // Source of the draws of new managers; wired by the scene builder, the service's own when null.
    Random* random = nullptr;

    // Highest level of a kind of station.
    int GetMaxLevel(Location location) const;
    // Fruit that raises a station from level to level + step, less reduce percent.
    double GetUpgradePrice(int level, int step, int reduce, Location location, int floor) const;
    // Whole levels the cash pays for at once, never past the station's highest level.
    int GetMaxUpgradeLevel(double cash, int reduce, int level, Location location, int floor) const;
    // Level of the next crystal reward above level, or 2147483647 when none is left.
    int GetNextBonusAtLevel(int level, Location location) const;
    // Level of the last crystal reward at or below level, 0 when there is none or none is left.
    int GetLastBonusAtLevel(int level, Location location) const;
    // Crystals of the first reward above currentLevel; 0 when none is left.
    int GetDiamondBonus(int nextLevel, int currentLevel, Location location) const;
    // Fruit per second of a worker cycle: loop loads' working time plus the walk there and back.
    double GetTotalPerformance(int loop, float distance, float movementSpeed, double workingSpeed,
                               double capacity) const;
    // Fruit price of the branch with the 0-based index floor.
    double GetFloorPrice(int floor) const;
    // Crystal price of that branch: one crystal per minute of idle income, within the tuned limits;
    // with no income (zero of either sign) the most.
    int GetFloorPrice(int floor, double idleCash) const;
    // Production figures of a branch.
    KitchenProperties GetKitchenProperties(float distance, int floor, int level, float multiplier) const;
    // Production figures of the lift.
    ElevatorProperties GetElevatorProperties(float distance, int level) const;
    // Production figures of the silo.
    RestaurantProperties GetRestaurantProperties(float distance, int level) const;
    // Fruit price of the next manager when count were hired for that kind of station before.
    double GetManagerFruitPrice(int count, Location position) const;
    // Crystal price of the next manager when count were hired before.
    int GetManagerCrystalPrice(int count) const;
    // A new manager with a drawn rank and a skill its station can use.
    ManagerProfile GetManagerProfile(Location location, double price, bool noJunior);
    // Seconds a skill lasts once fired at a rank; 0 when the table has no entry for it.
    int GetManagerSkillDuration(Experience experience, ManagerSkill skill) const;
    // Seconds before a skill can be fired again; 0 when the table has no entry for it.
    int GetManagerSkillCooldown(Experience experience, ManagerSkill skill) const;
    // Strength of a skill: a multiplier, or a percentage for UpgradeCost; 0 without an entry.
    int GetManagerSkillEffective(Experience experience, ManagerSkill skill) const;
    // Colour of a rank's label; transparent black for an unknown rank.
    Color GetManagerTextColor(Experience experience) const;
    // Colour of a rank label's outline; transparent black for an unknown rank.
    Color GetManagerBorderColor(Experience experience) const;
    // Picture of a manager of a rank; empty for an unknown rank.
    std::string GetManagerAvatarSprite(Experience experience) const;
    // Picture of the skill button when the skill can be fired (value true) or not.
    std::string GetManagerSkillSprite(ManagerSkill skill, bool value) const;
    // Picture of the skill button while the skill cools down.
    std::string DisableManagerSkillSprite(ManagerSkill skill) const;
    // Trees paid for sharing the game.
    float GetTreeRewardForGameSharing() const;
    // Trees paid for a completed rewarded video.
    float GetTreeRewardByWatchingAd() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Random ownRandom;  // seeded from the device

    // The upgrade tuning of one kind of station; an unknown location reads the branches'.
    struct StationTuning {
        int maxLevel;
        float upgradePriceFactor;
        int baseUpgradePrice;  // 0 for branches, whose upgrades are priced from their floor
        const std::vector<Configuration::NextBonusLevel>* bonus;
    };

    StationTuning Station(Location location) const;
    // Price ratio r of a station's upgrades, in single precision.
    float PriceRatio(Location location) const;
    const Configuration::SkillEffective* FindSkillEffective(Experience experience, ManagerSkill skill) const;
    const Configuration::ExperienceRate* FindExperienceRate(Experience experience) const;
    const Configuration::SkillRate* FindSkillRate(ManagerSkill skill) const;
    // A whole number drawn uniformly from 0 to total - 1; 0 when total is not positive.
    int Draw(int total);
};
