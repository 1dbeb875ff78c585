#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "economy/Enums.h"

static_assert(sizeof(int) == 4, "tuning integers are 32-bit");

// The designers' tuning record: every number that balances the economy. Loaded once with the
// playing scene and shared read-only by reference; nothing writes to it at run time.
struct Configuration {
    // Start of a new game, idle income and offline limits.
    struct General {
        std::string dataName;
        double startCash = 0.0;
        int startDiamond = 0;
        int idleCashRate = 0;
        int minOfflineTime = 0;
        int maxOfflineTime = 0;
        float crystalFairyUpgreadMultiplier = 0.0f;
    };

    // Income boosts.
    struct Boost {
        int boostIncomeDuration = 0;
        int boostIncomeEffective = 0;
        int onlineBoostEffective = 0;
    };

    // A crystal reward paid when a station reaches a level.
    struct NextBonusLevel {
        int level = 0;
        int superCash = 0;
    };

    // The branches.
    struct Kitchen {
        int maxLevel = 0;
        int maxFloor = 0;
        int barrierStep = 0;
        int baseUnlockPrice = 0;
        int baseManagerPrice = 0;
        int minSuperCashUnlock = 0;
        int maxSuperCashUnlock = 0;
        float baseCookingTime = 0.0f;
        float baseWalkingSpeed = 0.0f;
        float hireManagerFactor = 0.0f;
        float unlockPriceFactor = 0.0f;
        float upgradePriceFactor = 0.0f;
        float upgradeBonusFactor = 0.0f;
        float unlockBarrierFactor = 0.0f;
        float transporterCapacityFactor = 0.0f;
        std::vector<int> bonusTransporterLevel;
        std::vector<NextBonusLevel> bonus;
    };

    // The monkey lift.
    struct Elevator {
        int maxLevel = 0;
        int baseManagerPrice = 0;
        int baseUpgradePrice = 0;
        float loadFactor = 0.0f;
        float baseLoadingTime = 0.0f;
        float baseMovementSpeed = 0.0f;
        float hireManagerFactor = 0.0f;
        float upgradePriceFactor = 0.0f;
        float movementSpeedFactor = 0.0f;
        float upgradeLoadBonusFactor = 0.0f;
        std::vector<NextBonusLevel> bonus;
    };

    // The silo and its sellers.
    struct Restaurant {
        int maxLevel = 0;
        int baseManagerPrice = 0;
        int baseUpgradePrice = 0;
        float baseLoadingTime = 0.0f;
        float baseWalkingSpeed = 0.0f;
        float loadFactor = 0.0f;
        float hireManagerFactor = 0.0f;
        float upgradePriceFactor = 0.0f;
        float upgradeLoadBonusFactor = 0.0f;
        std::vector<int> bonusWaiterLevel;
        std::vector<NextBonusLevel> bonus;
    };

    // The free-crystal offer.
    struct FreeCash {
        int diamondBonus = 0;
        int watchAdLimited = 0;
        int cooldownPerAds = 0;
    };

    // One cloud barrier, in the order the tree meets them.
    struct Barrier {
        int unlockDuration = 0;
        int diamondToUnlock = 0;
        int reduceProcessTime = 0;
    };

    // Odds and button pictures of one manager skill.
    struct SkillRate {
        int rate = 0;
        ManagerSkill skill = ManagerSkill::UpgradeCost;
        std::string enableSprite;
        std::string disableSprite;
        std::string cooldownSprite;
    };

    // Odds and looks of one manager rank.
    struct ExperienceRate {
        int rate = 0;
        std::string avatar;
        Color textColor;
        Color borderColor;
        Experience experience = Experience::Junior;
    };

    // Strength and timing of one skill at one rank.
    struct SkillEffective {
        int effective = 0;
        int cooldown = 0;
        int remaining = 0;
        ManagerSkill skill = ManagerSkill::UpgradeCost;
        Experience experience = Experience::Junior;
    };

    // Tree coins paid for a rewarded video and for sharing the game.
    struct Reward {
        float treeRewardByWatchingAd = 0.0f;
        float treeRewardBySharingGame = 0.0f;
    };

    General general;
    Boost boost;
    Kitchen kitchen;
    Elevator elevator;
    Restaurant restaurant;
    FreeCash freeCash;
    std::vector<Barrier> barrier;
    std::vector<SkillRate> skillRate;
    std::vector<ExperienceRate> experienceRate;
    std::vector<SkillEffective> skillEffective;
    Reward reward;

    // Reads and validates the tuning file; on failure returns nothing and sets *error (when given)
    // to a message naming the offending field, such as "kitchen.barrierStep must be positive".
    static std::optional<Configuration> Load(const std::string& path, std::string* error);

    // Same as Load, from the JSON text itself.
    static std::optional<Configuration> FromJson(const std::string& text, std::string* error);

    // Checks the constraints the formulas rely on; returns an empty string when all hold, else the
    // message for the first one broken.
    std::string Validate() const;
};
