/*
 * Checks how a tuning file is read, validated and refused, and then whether the numbers the game
 * ships with play well. The reader tests share one pattern: parse the test tuning into a JSON
 * document, change one thing, write it back to text and pass that to Configuration::FromJson,
 * looking at the result and the error message. The balance tests load the shipped file in a
 * fixture, hand it to a GameProcess and compare prices, rates and durations with fixed bounds. A
 * change to a validation message or to a shipped number can therefore fail here without any change
 * in code.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "economy/Configuration.h"
#include "economy/GameProcess.h"
#include "economy/TestTuning.h"

namespace {

using nlohmann::json;

// Deletes the value the pointer names by erasing it from its parent, since a JSON value cannot
// remove itself. For "/barrier/1" the parent is the array at "/barrier" and the entry at index 1
// goes. For "/general" the parent pointer is empty, which means the whole document.
void Remove(json& document, const json::json_pointer& pointer) {
    json& parent = document[pointer.parent_pointer()];
    if (parent.is_array()) {
        // An array erases by number, so the last pointer token, a text such as "1", is converted
        // first. Erasing by key on an array would throw.
        parent.erase(static_cast<std::size_t>(std::stoul(pointer.back())));
    } else {
        parent.erase(pointer.back());
    }
}

// Points into the source tree, so the tests read the very file that designers edit and need no
// copy step before an edit takes effect.
std::string ShippedTuningPath() {
    return std::string(QF_SOURCE_DIR) + "/assets/config/configuration.json";
}

TEST(Configuration, ReadsEveryKindOfField) {
    Configuration configuration = TestTuning();

    EXPECT_EQ(configuration.general.dataName, "test_save");
    EXPECT_EQ(configuration.general.startCash, 50.0);
    // The expected values carry an f where the field holds single precision. That matters for 0.1f
    // further down: widened to double it is about 0.1000000015, which does not equal the double
    // 0.1.
    EXPECT_EQ(configuration.general.crystalFairyUpgreadMultiplier, 2.5f);
    EXPECT_EQ(configuration.kitchen.transporterCapacityFactor, 0.5f);
    EXPECT_EQ(configuration.kitchen.bonusTransporterLevel, (std::vector<int>{10, 25}));
    // ASSERT rather than EXPECT, because the next lines index entry 2 and a shorter vector would
    // be read past its end.
    ASSERT_EQ(configuration.kitchen.bonus.size(), 3u);
    EXPECT_EQ(configuration.kitchen.bonus[2].level, 50);
    EXPECT_EQ(configuration.kitchen.bonus[2].superCash, 20);
    ASSERT_EQ(configuration.barrier.size(), 2u);
    EXPECT_EQ(configuration.barrier[1].reduceProcessTime, 120);
    EXPECT_EQ(configuration.reward.treeRewardBySharingGame, 0.1f);

    // Enumerations by name and by number.
    EXPECT_EQ(configuration.skillRate[0].skill, ManagerSkill::WalkingSpeed);
    // The text gives this skill as the number 0 and the second experience as the number 1, while
    // the neighbouring entries use names.
    EXPECT_EQ(configuration.skillRate[2].skill, ManagerSkill::UpgradeCost);
    EXPECT_EQ(configuration.experienceRate[1].experience, Experience::Senior);
    EXPECT_EQ(configuration.skillEffective[3].skill, ManagerSkill::LoadExpansion);

    // #RRGGBBAA, each channel out of 255.
    using Bytes = std::array<std::uint8_t, 4>;
    // "#FF000080" ends in hex 80, which is 128, so alpha is read last and not first. The border
    // "#102030FF" has four different channels and would reveal any swap.
    EXPECT_EQ(configuration.experienceRate[0].textColor.ToBytes(), (Bytes{255, 0, 0, 128}));
    EXPECT_EQ(configuration.experienceRate[1].borderColor.ToBytes(), (Bytes{16, 32, 48, 255}));
    EXPECT_EQ(configuration.skillRate[1].cooldownSprite, "cook_wait");
}

// The counterpart of the rejection tests: values that sit right on a limit must still load.
// Without it, a check tightened from "negative" to "zero or less" would go unnoticed.
TEST(Configuration, AcceptsTheLimitsOfItsConstraints) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
    };
    const std::vector<Case> cases = {
        {"one cloud barrier below a maxFloor that is a multiple of the step",
         [](json& d) {
             // Barriers count only below maxFloor. With step 5 and maxFloor 10 that leaves the one
             // at 5, so a single entry is enough; the unchanged maxFloor of 12 also has one at 10
             // and needs two.
             d["kitchen"]["maxFloor"] = 10;
             d["barrier"].erase(1);
         }},
        {"a bonus table of one entry", [](json& d) { d["elevator"]["bonus"] = json::array({{{"level", 3}, {"superCash", 1}}}); }},
        {"two bonus entries at the same level", [](json& d) { d["kitchen"]["bonus"][1]["level"] = 10; }},
        {"a skill that is never drawn", [](json& d) { d["skillRate"][4]["rate"] = 0; }},
        {"no idle income and a lift that adds nothing to its first load",
         [](json& d) {
             // Zero is allowed for both of these fields, whereas -1 and -0.5 are refused for them
             // in the rejection test.
             d["general"]["idleCashRate"] = 0;
             d["elevator"]["loadFactor"] = 0;
         }},
    };
    for (const auto& c : cases) {
        // Parsed anew for each case, so one case's change cannot leak into the next.
        json document = json::parse(kTestTuningJson);
        c.change(document);
        std::string error;
        EXPECT_TRUE(Configuration::FromJson(document.dump(), &error).has_value()) << c.what << ": " << error;
    }
}

// Each broken file stops the start with a message that names the field.
TEST(Configuration, RejectsABrokenFileNamingTheField) {
    // One change to the tuning and the text its error must contain. The pointer uses JSON pointer
    // form with slashes, while the message uses dots and brackets: "/barrier/0" is reported as
    // "barrier[0]".
    struct Case {
        const char* pointer;
        std::optional<json> value;  // nothing: the field is removed
        const char* message;
    };
    // Made with json::array() because a default json is null, and a null would test a different
    // mistake from an empty list.
    const json emptyArray = json::array();
    // Each entry breaks a single rule of an otherwise valid tuning. Some work through sums or
    // neighbours: a first skill rate of 2147483647 plus five rates of 10 makes 2147483697, which
    // is past the limit, and a middle bonus level of 5 gives the order 10, 5, 50.
    const std::vector<Case> cases = {
        // Missing fields and groups.
        {"/restaurant/bonus", std::nullopt, "restaurant.bonus: missing"},
        {"/general", std::nullopt, "general: missing"},
        {"/kitchen/bonus/1/superCash", std::nullopt, "kitchen.bonus[1].superCash: missing"},
        {"/experienceRate/2/avatar", std::nullopt, "experienceRate[2].avatar: missing"},
        {"/reward/treeRewardByWatchingAd", std::nullopt, "reward.treeRewardByWatchingAd: missing"},
        // Wrong types and ranges.
        {"/kitchen/maxLevel", "ten", "kitchen.maxLevel: expected a whole number"},
        {"/kitchen/maxLevel", 10.5, "kitchen.maxLevel: expected a whole number"},
        {"/kitchen/maxLevel", 3000000000LL, "kitchen.maxLevel: out of range for a 32-bit integer"},
        {"/general/startDiamond", -3000000000LL, "general.startDiamond: out of range for a 32-bit integer"},
        {"/kitchen/baseCookingTime", "2", "kitchen.baseCookingTime: expected a number"},
        {"/kitchen/baseCookingTime", 1e40, "kitchen.baseCookingTime: out of range for a single-precision number"},
        {"/general/startCash", true, "general.startCash: expected a number"},
        {"/general/dataName", 5, "general.dataName: expected a text"},
        {"/kitchen/bonusTransporterLevel/0", "x", "kitchen.bonusTransporterLevel[0]: expected a whole number"},
        {"/kitchen/bonusTransporterLevel", 10, "kitchen.bonusTransporterLevel: expected an array"},
        {"/barrier", json::object(), "barrier: expected an array"},
        {"/barrier/0", 60, "barrier[0]: expected an object"},
        {"/kitchen", emptyArray, "kitchen: expected an object"},
        {"/skillRate/0/skill", 6, "skillRate[0].skill: expected one of UpgradeCost"},
        {"/skillRate/0/skill", "Flying", "skillRate[0].skill: expected one of UpgradeCost"},
        {"/experienceRate/3/experience", -1, "experienceRate[3].experience: expected one of Junior"},
        {"/experienceRate/1/textColor", "#12345", "experienceRate[1].textColor: expected a colour"},
        {"/experienceRate/1/textColor", "#00FF00GG", "experienceRate[1].textColor: expected a colour"},
        // The constraints the formulas rely on.
        {"/kitchen/barrierStep", 0, "kitchen.barrierStep must be positive"},
        {"/kitchen/barrierStep", -5, "kitchen.barrierStep must be positive"},
        {"/general/startCash", -50, "general.startCash must not be negative"},
        {"/kitchen/maxFloor", 0, "kitchen.maxFloor must be at least 1"},
        {"/kitchen/maxFloor", -3, "kitchen.maxFloor must be at least 1"},
        {"/elevator/bonus", emptyArray, "elevator.bonus must hold at least one entry"},
        {"/kitchen/bonus/1/level", 5, "kitchen.bonus must be sorted by level"},
        {"/kitchen/baseCookingTime", 0, "kitchen.baseCookingTime must be positive"},
        {"/kitchen/baseWalkingSpeed", -1.5, "kitchen.baseWalkingSpeed must be positive"},
        {"/elevator/baseLoadingTime", 0, "elevator.baseLoadingTime must be positive"},
        {"/elevator/baseMovementSpeed", -1, "elevator.baseMovementSpeed must be positive"},
        {"/restaurant/baseLoadingTime", 0, "restaurant.baseLoadingTime must be positive"},
        {"/restaurant/baseWalkingSpeed", 0, "restaurant.baseWalkingSpeed must be positive"},
        {"/restaurant/upgradePriceFactor", 0, "restaurant.upgradePriceFactor must not be zero"},
        // An income or a throughput below zero.
        {"/general/idleCashRate", -1, "general.idleCashRate must not be negative"},
        {"/boost/boostIncomeEffective", -2, "boost.boostIncomeEffective must not be negative"},
        {"/boost/onlineBoostEffective", -2, "boost.onlineBoostEffective must not be negative"},
        {"/kitchen/transporterCapacityFactor", -1.4, "kitchen.transporterCapacityFactor must not be negative"},
        {"/kitchen/upgradeBonusFactor", -10, "kitchen.upgradeBonusFactor must not be negative"},
        {"/elevator/loadFactor", -0.5, "elevator.loadFactor must not be negative"},
        {"/elevator/upgradeLoadBonusFactor", -11, "elevator.upgradeLoadBonusFactor must not be negative"},
        {"/elevator/movementSpeedFactor", -1, "elevator.movementSpeedFactor must not be negative"},
        {"/elevator/baseUpgradePrice", -60, "elevator.baseUpgradePrice must not be negative"},
        {"/restaurant/loadFactor", -100, "restaurant.loadFactor must not be negative"},
        {"/restaurant/upgradeLoadBonusFactor", -10, "restaurant.upgradeLoadBonusFactor must not be negative"},
        {"/restaurant/baseUpgradePrice", -60, "restaurant.baseUpgradePrice must not be negative"},
        // So small that the price ratio is exactly 1 in single precision.
        {"/elevator/upgradePriceFactor", 1e-6, "elevator.upgradePriceFactor must not be zero"},
        {"/experienceRate/0/experience", "Senior", "experienceRate must start with the Junior entry"},
        {"/experienceRate", emptyArray, "experienceRate must start with the Junior entry"},
        {"/experienceRate/2/rate", -1, "experienceRate[2].rate must not be negative"},
        {"/skillRate/3/rate", -10, "skillRate[3].rate must not be negative"},
        {"/skillRate/0/rate", 2147483647, "skillRate rates must add up to at most 2147483647"},
        {"/skillRate", emptyArray, "skillRate must give a skill allowed at Kitchen a positive rate"},
        {"/barrier/1", std::nullopt, "barrier must hold an entry for each of the 2 cloud barriers below kitchen.maxFloor"},
    };
    for (const auto& c : cases) {
        json document = json::parse(kTestTuningJson);
        json::json_pointer pointer(c.pointer);
        if (c.value) {
            // Replaces the value and its type together, so a number can become a text, an object
            // or an array here.
            document[pointer] = *c.value;
        } else {
            Remove(document, pointer);
        }
        std::string error;
        auto configuration = Configuration::FromJson(document.dump(), &error);
        EXPECT_FALSE(configuration.has_value()) << c.pointer;
        // Looks for the message inside the error instead of comparing the whole, since some cases
        // list only its beginning, such as "expected one of UpgradeCost". If the file were
        // accepted and no error written, this check would fail as well.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.pointer << ": got \"" << error << "\"";
    }
}

// The skill of a new manager is drawn again until its station can use it; these tables would make
// that redraw endless for the lift, so they never reach the game.
TEST(Configuration, RejectsSkillOddsThatCannotGiveTheLiftASkill) {
    struct Case {
        const char* what;
        std::vector<int> rates;  // in the test tuning's order: walk, cook, cost, load, move, more
    };
    // In the second case the rates add up to 21, so the highest draw is 20. The two branch skills
    // already cover 20 between them, which leaves nothing for the last entry although its rate is
    // positive.
    const std::vector<Case> cases = {
        {"only branch skills have a rate", {10, 10, 0, 0, 0, 0}},
        // A draw runs from 0 to total - 1, so a last entry of rate 1 is never reached.
        {"the only lift skill is last with rate 1", {10, 10, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        json document = json::parse(kTestTuningJson);
        for (std::size_t i = 0; i < c.rates.size(); ++i) {
            // Goes by position, so the rates of a case line up with the skills only while
            // skillRate in the test tuning keeps its order of entries.
            document["skillRate"][i]["rate"] = c.rates[i];
        }
        std::string error;
        EXPECT_FALSE(Configuration::FromJson(document.dump(), &error).has_value()) << c.what;
        // The whole message is compared because the station matters. Walking and cooking have
        // rates of 10, so the kitchen can be served and the complaint must be about the elevator.
        EXPECT_EQ(error, "skillRate must give a skill allowed at Elevator a positive rate") << c.what;
    }
}

TEST(Configuration, RejectsTextThatIsNotATuningObject) {
    std::string error;
    EXPECT_FALSE(Configuration::FromJson("{\"general\": ", &error).has_value());
    EXPECT_EQ(error, "not valid JSON");
    // This text is valid JSON, so parsing succeeds and the check on the top-level type has to
    // refuse it. The error string is reused from the call before, so the reader must replace its
    // content and not append to it.
    EXPECT_FALSE(Configuration::FromJson("[1, 2]", &error).has_value());
    EXPECT_EQ(error, "expected an object at the top");
}

TEST(Configuration, LoadNamesTheFileAndTheField) {
    std::string error;
    EXPECT_FALSE(Configuration::Load("/nonexistent/configuration.json", &error).has_value());
    // Only the path is looked for, which leaves the wording of the reason for a missing file open.
    EXPECT_NE(error.find("/nonexistent/configuration.json"), std::string::npos) << error;

    std::string path = std::string(QF_BINARY_DIR) + "/broken_configuration_test.json";
    json document = json::parse(kTestTuningJson);
    document["kitchen"]["barrierStep"] = 0;
    {
        // The inner block closes the stream before Load opens the same path. Without it, the text
        // could still sit in the stream's buffer and Load would see an empty or partial file.
        std::ofstream file(path);
        file << document.dump();
    }
    EXPECT_FALSE(Configuration::Load(path, &error).has_value());
    EXPECT_EQ(error, path + ": kitchen.barrierStep must be positive");
    // Reached even when a check above fails, because EXPECT does not leave the test, so no broken
    // file stays behind in the build directory.
    std::remove(path.c_str());
}

// Kept apart from the balance tests, so a shipped file that fails to load is reported on its own
// and not just as a failed fixture setup.
TEST(ShippedTuning, LoadsAndPassesValidation) {
    std::string error;
    auto configuration = Configuration::Load(ShippedTuningPath(), &error);
    ASSERT_TRUE(configuration.has_value()) << error;
    EXPECT_FALSE(configuration->general.dataName.empty());
}

// The designers' goals for a good first hour and a long game, checked against the shipped numbers.
class ShippedTuningBalance : public ::testing::Test {
protected:
    // Walking distance of a branch and of the silo in the playing scene, in scene units.
    static constexpr float kStationWalk = 3.0f;
    // The lift's travel with one branch.
    static constexpr float kLiftTravel = 2.0f;

    // A fatal failure here makes the framework skip the test body, so the balance tests never run
    // on a default configuration.
    void SetUp() override {
        std::string error;
        auto loaded = Configuration::Load(ShippedTuningPath(), &error);
        ASSERT_TRUE(loaded.has_value()) << error;
        configuration = *loaded;
        // Points at the fixture's own copy, not at the local optional, which is gone once SetUp
        // returns. The copy is declared before process and so outlives it.
        process.configuration = &configuration;
    }

    Configuration configuration;
    GameProcess process;
};

TEST_F(ShippedTuningBalance, TheFirstBranchAndFairyComeEarly) {
    EXPECT_LE(process.GetFloorPrice(0), configuration.general.startCash);

    double branch = process.GetKitchenProperties(kStationWalk, 0, 1, 1.0f).totalExtraction;
    double lift = process.GetElevatorProperties(kLiftTravel, 1).transportation;
    double silo = process.GetRestaurantProperties(kStationWalk, 1).transportation;
    // Fruit passes through branch, lift and silo in turn, so the slowest of them sets the income:
    // rates of 5, 3 and 4 would give 3 per second.
    double income = std::min({branch, lift, silo});
    // Stops the test before the division below when a stage delivers nothing.
    ASSERT_GT(income, 0.0);
    // Price divided by income gives seconds. A price of 600 at 5 per second takes 120, inside the
    // window of 30 to 300.
    double secondsToFirstFairy = process.GetManagerFruitPrice(0, Location::Kitchen) / income;
    EXPECT_GE(secondsToFirstFairy, 30.0);
    EXPECT_LE(secondsToFirstFairy, 300.0);
    // With fairies sold for crystals the first one is affordable from the start crystals.
    EXPECT_LE(process.GetManagerCrystalPrice(0), configuration.general.startDiamond);
}

TEST_F(ShippedTuningBalance, TheFirstCloudsClearInAboutAMinute) {
    ASSERT_FALSE(configuration.barrier.empty());
    EXPECT_GE(configuration.barrier[0].unlockDuration, 45);
    EXPECT_LE(configuration.barrier[0].unlockDuration, 90);
    // Starts at 1 because each duration is compared with the one before it. Equal neighbours fail,
    // so barriers have to take strictly longer one after another.
    for (std::size_t i = 1; i < configuration.barrier.size(); ++i) {
        EXPECT_GT(configuration.barrier[i].unlockDuration, configuration.barrier[i - 1].unlockDuration) << i;
    }
}

TEST_F(ShippedTuningBalance, LevelsGetHarderAndPricesStayShowable) {
    // Each level costs more than it adds, so levels slow down instead of running away.
    EXPECT_GT(configuration.kitchen.upgradePriceFactor, configuration.kitchen.upgradeBonusFactor);
    EXPECT_GT(configuration.elevator.upgradePriceFactor, configuration.elevator.upgradeLoadBonusFactor);
    EXPECT_GT(configuration.restaurant.upgradePriceFactor, configuration.restaurant.upgradeLoadBonusFactor);

    // Fruit amounts up to 10^93 have a suffix on screen.
    int topFloor = configuration.kitchen.maxFloor - 1;
    for (auto [location, floor] : {std::pair{Location::Kitchen, topFloor}, std::pair{Location::Elevator, 0},
                                   std::pair{Location::Restaurant, 0}}) {
        // Asks for the last step up to the maximum level, on the highest floor for the kitchen.
        // Floors count from 0, hence maxFloor - 1.
        double price = process.GetUpgradePrice(process.GetMaxLevel(location) - 1, 1, 0, location, floor);
        EXPECT_TRUE(std::isfinite(price));
        EXPECT_LT(price, 1e93) << static_cast<int>(location);
    }
}

TEST_F(ShippedTuningBalance, EveryPictureItNamesIsAnArtFile) {
    std::vector<std::string> pictures;
    for (const auto& skill : configuration.skillRate) {
        pictures.insert(pictures.end(), {skill.enableSprite, skill.disableSprite, skill.cooldownSprite});
    }
    for (const auto& rank : configuration.experienceRate) {
        pictures.push_back(rank.avatar);
    }
    for (const auto& picture : pictures) {
        // Opening the file shows that it exists and can be read; the picture data itself is not
        // decoded.
        std::ifstream file(std::string(QF_SOURCE_DIR) + "/assets/art/" + picture);
        EXPECT_TRUE(file.good()) << picture;
    }
}

TEST_F(ShippedTuningBalance, EveryFairyHasASkillTableEntryAndRewardsShowCoins) {
    // Crosses all ranks with all skills, so four ranks and six skills need 24 pairs with positive
    // values. Adding a skill or a rank to the tuning means filling in its pairs too.
    for (const auto& rank : configuration.experienceRate) {
        for (const auto& skill : configuration.skillRate) {
            EXPECT_GT(process.GetManagerSkillDuration(rank.experience, skill.skill), 0);
            EXPECT_GT(process.GetManagerSkillCooldown(rank.experience, skill.skill), 0);
            EXPECT_GT(process.GetManagerSkillEffective(rank.experience, skill.skill), 0);
        }
    }
    // Labels show trunc(trees x 100) tree coins; a reward must not show as 0.
    EXPECT_GE(std::trunc(static_cast<double>(process.GetTreeRewardByWatchingAd()) * 100.0), 1.0);
    // The stored single-precision value counts: 0.01 is held as about 0.0099999998, which gives
    // 0.99999998 after the multiplication and truncates to 0, so a reward of exactly 0.01 fails.
    EXPECT_GE(std::trunc(static_cast<double>(process.GetTreeRewardForGameSharing()) * 100.0), 1.0);
}

}  // namespace
