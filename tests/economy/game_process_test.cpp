#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "economy/GameProcess.h"
#include "economy/ManagerSkillRules.h"
#include "economy/TestTuning.h"

// Expectations below are worked out by hand from the test tuning (see TestTuning.h), or, for the
// high levels, summed level by level in long double from the single-precision price ratio.

namespace {

constexpr double kUnlimitedCash = 1e300;

class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        configuration = TestTuning();
        process.configuration = &configuration;
        process.random = &random;
    }

    Configuration configuration;
    Random random{20261223};
    GameProcess process;
};

TEST_F(GameProcessTest, FloorPriceGrowsPerBranchAndJumpsAtEveryBarrier) {
    // 100 x 2^floor x 3^(floor / 5)
    const std::vector<std::pair<int, double>> cases = {
        {0, 100}, {1, 200}, {4, 1600}, {5, 9600}, {9, 153600}, {10, 921600}, {11, 1843200},
    };
    for (auto [floor, price] : cases) {
        EXPECT_EQ(process.GetFloorPrice(floor), price) << "floor " << floor;
    }
}

TEST_F(GameProcessTest, CrystalFloorPriceIsOneCrystalPerMinuteOfIdleIncomeWithinLimits) {
    // Branch 5 costs 9600 fruit; limits 3 and 80.
    const std::vector<std::pair<double, int>> cases = {
        {0.0, 80},   // no idle income: the quotient is infinite
        {-0.0, 80},  // no idle income either, though its quotient is minus infinity
        {1.0, 80},   // 160 clamped
        {2.0, 80},   // exactly the upper limit
        {7.0, 22},   // 22.86 truncated
        {10.0, 16},  //
        {40.0, 4},   //
        {53.4, 3},   // 2.996 truncated to 2, then raised to the lower limit
        {1e12, 3},   // huge income
        {-5.0, 3},   // a negative quotient lands on the lower limit
    };
    for (auto [idleCash, crystals] : cases) {
        EXPECT_EQ(process.GetFloorPrice(5, idleCash), crystals) << "idle " << idleCash;
    }
}

TEST_F(GameProcessTest, AFreeBranchCostsTheMostWithoutIncomeAndTheLeastWithIt) {
    configuration.kitchen.baseUnlockPrice = 0;
    const std::vector<std::pair<double, int>> cases = {
        {0.0, 80},   // 0/0
        {-0.0, 80},  // 0/-0
        {5.0, 3},
    };
    for (auto [idleCash, crystals] : cases) {
        EXPECT_EQ(process.GetFloorPrice(3, idleCash), crystals) << "idle " << idleCash;
    }
}

TEST_F(GameProcessTest, UpgradePriceSumsTheLevelsAndTakesOffTheReduction) {
    struct Case {
        int level, step, reduce;
        Location location;
        int floor;
        double price;
    };
    const std::vector<Case> cases = {
        // Silo: 60 x 1.25^k for k = level ... level + step - 1.
        {1, 1, 0, Location::Restaurant, 0, 75},
        {2, 1, 0, Location::Restaurant, 0, 94},     // 93.75
        {3, 1, 0, Location::Restaurant, 0, 117},    // 117.1875
        {1, 2, 0, Location::Restaurant, 0, 169},    // 75 + 93.75, rounded once
        {1, 2, 20, Location::Restaurant, 0, 135.2}, // 80 % of 169, not rounded again
        {1, 1, 20, Location::Restaurant, 0, 60},
        {1, 1, 100, Location::Restaurant, 0, 0},
        // Branches scale by their own floor price: 100 x 1.1, 400 x 1.1, 9600 x 1.1.
        {1, 1, 0, Location::Kitchen, 0, 110},
        {1, 1, 0, Location::Kitchen, 2, 440},
        {1, 1, 0, Location::Kitchen, 5, 10560},
        // Lift: 40 x 1.2 and 40 x (1.2 + 1.44); the floor does not enter.
        {1, 1, 0, Location::Elevator, 0, 48},
        {1, 2, 0, Location::Elevator, 7, 106},  // 105.6
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(process.GetUpgradePrice(c.level, c.step, c.reduce, c.location, c.floor), c.price, 1e-9)
            << "level " << c.level << " step " << c.step << " reduce " << c.reduce << " location "
            << static_cast<int>(c.location);
    }
}

// Sum of base x r^k over the levels, with r taken in single precision as the tuning defines it.
long double LevelByLevelPrice(double base, float priceFactor, int level, int step) {
    float ratio = (priceFactor + 100.0f) / 100.0f;
    long double sum = 0;
    for (int k = level; k < level + step; ++k) {
        sum += base * std::pow(static_cast<long double>(ratio), static_cast<long double>(k));
    }
    return sum;
}

TEST_F(GameProcessTest, UpgradePriceAtHighLevelsFollowsTheSinglePrecisionRatio) {
    struct Case {
        int level, step;
        Location location;
        int floor;
        double base;
        float factor;
    };
    const std::vector<Case> cases = {
        {300, 1, Location::Elevator, 0, 40, 20},
        {420, 50, Location::Elevator, 0, 40, 20},
        {350, 1, Location::Kitchen, 3, 800, 10},
        {200, 150, Location::Kitchen, 0, 100, 10},
        {250, 10, Location::Restaurant, 0, 60, 25},
    };
    for (const auto& c : cases) {
        double price = process.GetUpgradePrice(c.level, c.step, 0, c.location, c.floor);
        long double expected = LevelByLevelPrice(c.base, c.factor, c.level, c.step);
        EXPECT_NEAR(price / static_cast<double>(expected), 1.0, 1e-12) << "level " << c.level;
    }
    // The same price with the ratio 1.2 in double precision is a different number, so the checks
    // above would notice a ratio computed in double.
    long double doubleRatio = 0;
    for (int k = 300; k < 301; ++k) {
        doubleRatio += 40.0L * std::pow(1.2L, static_cast<long double>(k));
    }
    double price = process.GetUpgradePrice(300, 1, 0, Location::Elevator, 0);
    EXPECT_GT(std::fabs(price / static_cast<double>(doubleRatio) - 1.0), 1e-6);
}

TEST_F(GameProcessTest, MaxUpgradeLevelCountsTheLevelsTheCashPaysFor) {
    struct Case {
        double cash;
        int reduce, level;
        Location location;
        int floor;
        int levels;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        // Silo level prices from level 1: 75, 93.75, 117.1875 ...
        {74.99, 0, 1, Location::Restaurant, 0, 0},  // just below the next level
        {75, 0, 1, Location::Restaurant, 0, 1},
        {168, 0, 1, Location::Restaurant, 0, 1},
        {169, 0, 1, Location::Restaurant, 0, 2},
        {60, 20, 1, Location::Restaurant, 0, 1},  // 20 % off makes the first level 60
        {59.9, 20, 1, Location::Restaurant, 0, 0},
        {kUnlimitedCash, 0, 1, Location::Restaurant, 0, 299},  // up to maxLevel 300
        {inf, 0, 1, Location::Restaurant, 0, 299},
        {kUnlimitedCash, 0, 299, Location::Restaurant, 0, 1},
        {kUnlimitedCash, 0, 300, Location::Restaurant, 0, 0},  // at maxLevel
        {0, 0, 300, Location::Restaurant, 0, 0},
        {-1000, 0, 1, Location::Restaurant, 0, 0},
        {kUnlimitedCash, 100, 5, Location::Restaurant, 0, 295},  // free upgrades stop at maxLevel
        // Branches are priced by their floor: 440 for the first level of branch 2.
        {440, 0, 1, Location::Kitchen, 2, 1},
        {439, 0, 1, Location::Kitchen, 2, 0},
        {439, 0, 1, Location::Kitchen, 0, 3},  // 110 + 121 + 133.1 = 364.1; the fourth needs 510.51
        // The lift reads floor 0 whatever the caller passes: 48 + 57.6 + 69.12 = 174.72.
        {200, 0, 1, Location::Elevator, 7, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process.GetMaxUpgradeLevel(c.cash, c.reduce, c.level, c.location, c.floor), c.levels)
            << "cash " << c.cash << " level " << c.level << " location " << static_cast<int>(c.location);
    }
}

TEST_F(GameProcessTest, MaxUpgradeLevelAtHighLevelsMatchesTheSumOfPrices) {
    for (int levels : {1, 7, 40}) {
        double sum = static_cast<double>(LevelByLevelPrice(40, 20, 300, levels));
        EXPECT_EQ(process.GetMaxUpgradeLevel(sum * 1.0001, 0, 300, Location::Elevator, 0), levels);
        EXPECT_EQ(process.GetMaxUpgradeLevel(sum * 0.9999, 0, 300, Location::Elevator, 0), levels - 1);
    }
}

TEST_F(GameProcessTest, BonusLevelsFindTheNeighbouringRewards) {
    struct Case {
        int level;
        Location location;
        int next, last, diamonds;
    };
    // Branch rewards at 10 (5), 25 (10), 50 (20); lift at 5 (3), 20 (6); silo at 10 (4) only.
    const std::vector<Case> cases = {
        {1, Location::Kitchen, 10, 0, 5},   // below the first reward
        {9, Location::Kitchen, 10, 0, 5},
        {10, Location::Kitchen, 25, 10, 10},  // a reward level counts as reached
        {24, Location::Kitchen, 25, 10, 10},
        {49, Location::Kitchen, 50, 25, 20},
        {50, Location::Kitchen, INT_MAX, 0, 0},  // at the last reward: none left
        {99, Location::Kitchen, INT_MAX, 0, 0},
        {4, Location::Elevator, 5, 0, 3},
        {5, Location::Elevator, 20, 5, 6},
        {20, Location::Elevator, INT_MAX, 0, 0},
        {9, Location::Restaurant, 10, 0, 4},
        {10, Location::Restaurant, INT_MAX, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " location " << static_cast<int>(c.location));
        EXPECT_EQ(process.GetNextBonusAtLevel(c.level, c.location), c.next);
        EXPECT_EQ(process.GetLastBonusAtLevel(c.level, c.location), c.last);
        // The next level never changes the reward; the caller decides whether it was reached.
        EXPECT_EQ(process.GetDiamondBonus(c.level + 1, c.level, c.location), c.diamonds);
        EXPECT_EQ(process.GetDiamondBonus(1000, c.level, c.location), c.diamonds);
    }
}

TEST_F(GameProcessTest, TotalPerformanceDividesACycleLoadByItsTime) {
    struct Case {
        int loop;
        float distance, movementSpeed;
        double workingSpeed, capacity, perSecond;
    };
    const std::vector<Case> cases = {
        {1, 3.0f, 1.5f, 25, 50, 8},        // 50 / (2 + 4)
        {2, 4.0f, 2.0f, 10, 30, 3},        // 30 / (6 + 4)
        {1, 0.0f, 1.0f, 25, 50, 25},       // no walk
        {1, 3.0f, 1.5f, 38, 75, 13},       // 75 / 5.97
        // The walking time 2/3 is taken in single precision: 1e9 / 1.6666667 = 599999992.85.
        {1, 1.0f, 3.0f, 1e9, 1e9, 599999993},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process.GetTotalPerformance(c.loop, c.distance, c.movementSpeed, c.workingSpeed, c.capacity),
                  c.perSecond)
            << "capacity " << c.capacity;
    }
}

TEST_F(GameProcessTest, KitchenPropertiesGrowWithLevelAndShrinkPerFloorByTheCapacityFactor) {
    struct Case {
        int floor, level;
        float multiplier;
        KitchenProperties expected;
    };
    // Branch walk 3 at speed 1.5: 4 s of walking per cycle; harvest time 2 s.
    const std::vector<Case> cases = {
        // 100 x 0.5: the first load is the branch price times the capacity factor.
        {0, 1, 1.0f, {1, 1.5f, 25, 8, 50}},
        // 75 fruit: the working speed 37.5 rounds to the even 38.
        {0, 2, 1.0f, {1, 1.5f, 38, 13, 75}},
        // 112.5 rounds to the even 112.
        {0, 3, 1.0f, {1, 1.5f, 56, 19, 112}},
        // 400 x (0.5 / 0.25) x 1.5^2
        {2, 3, 1.0f, {1, 1.5f, 900, 300, 1800}},
        {0, 9, 1.0f, {1, 1.5f, 640, 213, 1281}},  // 50 x 1.5^8 = 1281.4; 640.5 rounds to 640
        // A carrier joins at level 10 and at 25, counting the level itself.
        {0, 10, 1.0f, {2, 1.5f, 961, 320, 1922}},
        {0, 25, 1.0f, {3, 1.5f, 420853, 140284, 841706}},
        {0, 1, 2.0f, {1, 1.5f, 50, 17, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process.GetKitchenProperties(3.0f, c.floor, c.level, c.multiplier), c.expected)
            << "floor " << c.floor << " level " << c.level;
    }

    configuration.kitchen.bonusTransporterLevel.clear();
    EXPECT_EQ(process.GetKitchenProperties(3.0f, 0, 25, 1.0f).transporter, 1);
}

TEST_F(GameProcessTest, ElevatorPropertiesGrowTheLoadAndTheSpeed) {
    struct Case {
        int level;
        ElevatorProperties expected;
    };
    // Two branches' travel (2 units); first load 1.25 x 40, doubling per level; loading 2 s.
    const std::vector<Case> cases = {
        // Speed 1.2 x (1 + 0.07) = 1.284, kept at two decimals.
        {1, {50, 25, 10, 1.28f}},
        {3, {200, 100, 42, 1.45f}},  // 1.2 + 1.2 x 0.07 x 3 = 1.452
        {10, {25600, 12800, 6463, 2.04f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process.GetElevatorProperties(2.0f, c.level), c.expected) << "level " << c.level;
    }
}

TEST_F(GameProcessTest, RestaurantPropertiesCountTwoLoadsPerTripAndAddSellers) {
    struct Case {
        int level;
        RestaurantProperties expected;
    };
    // Walk 4 at speed 2; first load 0.5 x 60 (no added 100 %), doubling per level; loading 3 s.
    const std::vector<Case> cases = {
        {1, {1, 10, 30, 3, 2.0f}},  // 30 / (2 x 3 + 4)
        {4, {1, 80, 240, 24, 2.0f}},
        {5, {2, 160, 480, 48, 2.0f}},
        {15, {3, 163840, 491520, 49152, 2.0f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process.GetRestaurantProperties(4.0f, c.level), c.expected) << "level " << c.level;
    }
}

TEST_F(GameProcessTest, ManagerPricesGrowPerManagerHired) {
    const std::vector<std::tuple<int, Location, double>> fruit = {
        {0, Location::Kitchen, 1000},   {3, Location::Kitchen, 8000},      {2, Location::Elevator, 18000},
        {1, Location::Restaurant, 7500}, {2, Location::Restaurant, 11250}, {0, static_cast<Location>(7), 0},
    };
    for (auto [count, position, price] : fruit) {
        EXPECT_EQ(process.GetManagerFruitPrice(count, position), price)
            << count << " hired at " << static_cast<int>(position);
    }
    // 2.5 crystals per step, halves to the even neighbour.
    const std::vector<std::pair<int, int>> crystals = {{0, 2}, {1, 5}, {2, 8}, {3, 10}, {4, 12}};
    for (auto [count, price] : crystals) {
        EXPECT_EQ(process.GetManagerCrystalPrice(count), price) << count << " hired";
    }
}

TEST_F(GameProcessTest, LookupsTakeTheFirstMatchingEntry) {
    struct Case {
        Experience experience;
        ManagerSkill skill;
        int duration, cooldown, effective;
    };
    const std::vector<Case> cases = {
        {Experience::Junior, ManagerSkill::WalkingSpeed, 30, 300, 2},  // a later duplicate is ignored
        {Experience::Senior, ManagerSkill::UpgradeCost, 60, 240, 20},
        {Experience::Master, ManagerSkill::LoadExpansion, 120, 180, 5},
        {Experience::Expert, ManagerSkill::CookingSpeed, 0, 0, 0},  // no entry
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process.GetManagerSkillDuration(c.experience, c.skill), c.duration);
        EXPECT_EQ(process.GetManagerSkillCooldown(c.experience, c.skill), c.cooldown);
        EXPECT_EQ(process.GetManagerSkillEffective(c.experience, c.skill), c.effective);
    }

    using Bytes = std::array<std::uint8_t, 4>;
    EXPECT_EQ(process.GetManagerTextColor(Experience::Junior).ToBytes(), (Bytes{255, 0, 0, 128}));
    EXPECT_EQ(process.GetManagerBorderColor(Experience::Expert).ToBytes(), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(process.GetManagerAvatarSprite(Experience::Master), "master");
    auto unknownRank = static_cast<Experience>(9);
    const Color transparentBlack{0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(process.GetManagerTextColor(unknownRank), transparentBlack);
    EXPECT_EQ(process.GetManagerBorderColor(unknownRank), transparentBlack);
    EXPECT_EQ(process.GetManagerAvatarSprite(unknownRank), "");

    EXPECT_EQ(process.GetManagerSkillSprite(ManagerSkill::CookingSpeed, true), "cook_on");
    EXPECT_EQ(process.GetManagerSkillSprite(ManagerSkill::CookingSpeed, false), "cook_off");
    EXPECT_EQ(process.DisableManagerSkillSprite(ManagerSkill::CookingSpeed), "cook_wait");
    EXPECT_EQ(process.GetManagerSkillSprite(static_cast<ManagerSkill>(42), true), "");
    EXPECT_EQ(process.DisableManagerSkillSprite(static_cast<ManagerSkill>(42)), "");

    EXPECT_EQ(process.GetMaxLevel(Location::Kitchen), 400);
    EXPECT_EQ(process.GetMaxLevel(Location::Elevator), 500);
    EXPECT_EQ(process.GetMaxLevel(Location::Restaurant), 300);
    EXPECT_EQ(process.GetMaxLevel(static_cast<Location>(5)), 400);
    EXPECT_EQ(process.GetTreeRewardByWatchingAd(), 0.05f);
    EXPECT_EQ(process.GetTreeRewardForGameSharing(), 0.1f);
}

TEST_F(GameProcessTest, NewManagerStartsReadyAndUnassigned) {
    ManagerProfile profile = process.GetManagerProfile(Location::Elevator, 2500.0, false);
    EXPECT_EQ(profile.location, Location::Elevator);
    EXPECT_EQ(profile.price, 2500.0);
    EXPECT_FALSE(profile.assign);
    EXPECT_EQ(profile.kitchenFloor, 0);
    EXPECT_EQ(profile.remainingTime, 0);
    EXPECT_EQ(profile.lastActive, "");
    EXPECT_EQ(profile.state, ManagerState::Ready);
}

TEST_F(GameProcessTest, NewManagersOnlyGetSkillsTheirStationUses) {
    // Half of the skill odds go to skills a branch cannot use, so the redraw is exercised.
    for (Location location : {Location::Kitchen, Location::Elevator, Location::Restaurant}) {
        std::set<ManagerSkill> seen;
        for (int i = 0; i < 600; ++i) {
            ManagerSkill skill = process.GetManagerProfile(location, 0.0, false).skill;
            EXPECT_TRUE(IsSkillAllowedAt(location, skill))
                << static_cast<int>(skill) << " at " << static_cast<int>(location);
            seen.insert(skill);
        }
        // Every allowed skill has odds in the test tuning, so each one turns up.
        for (int s = 0; s <= static_cast<int>(ManagerSkill::LoadExpansion); ++s) {
            auto skill = static_cast<ManagerSkill>(s);
            EXPECT_EQ(seen.count(skill) == 1, IsSkillAllowedAt(location, skill))
                << static_cast<int>(skill) << " at " << static_cast<int>(location);
        }
    }
}

TEST_F(GameProcessTest, NoJuniorNeverDrawsAJunior) {
    std::set<Experience> withoutJunior;
    std::set<Experience> withJunior;
    for (int i = 0; i < 1000; ++i) {
        withoutJunior.insert(process.GetManagerProfile(Location::Kitchen, 0.0, true).experience);
        withJunior.insert(process.GetManagerProfile(Location::Kitchen, 0.0, false).experience);
    }
    EXPECT_EQ(withoutJunior.count(Experience::Junior), 0u);
    EXPECT_EQ(withoutJunior.size(), 3u);
    EXPECT_EQ(withJunior.count(Experience::Junior), 1u);
}

// x is drawn from 0 to total - 1 and each entry's rate is subtracted until x is 0 or below: the first
// entry wins one draw more than its rate and the last one draw less.
TEST_F(GameProcessTest, RankOddsFollowTheSubtractionWalk) {
    for (auto& rank : configuration.experienceRate) {
        rank.rate = 1;
    }
    std::map<Experience, int> drawn;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        ++drawn[process.GetManagerProfile(Location::Kitchen, 0.0, false).experience];
    }
    EXPECT_NEAR(drawn[Experience::Junior] / double(draws), 0.5, 0.05);
    EXPECT_NEAR(drawn[Experience::Senior] / double(draws), 0.25, 0.05);
    EXPECT_NEAR(drawn[Experience::Expert] / double(draws), 0.25, 0.05);
    EXPECT_EQ(drawn[Experience::Master], 0);

    // With no odds at all the draw is 0, which the first entry from the start takes.
    for (auto& rank : configuration.experienceRate) {
        rank.rate = 0;
    }
    EXPECT_EQ(process.GetManagerProfile(Location::Kitchen, 0.0, false).experience, Experience::Junior);
    EXPECT_EQ(process.GetManagerProfile(Location::Kitchen, 0.0, true).experience, Experience::Senior);
}

}  // namespace
