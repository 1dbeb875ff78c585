/*
 * Plays a kitchen branch through the whole game and checks what the player sees against the
 * figures underneath. BranchGame seeds a save, starts the game and then steps frames, so its
 * accessors work only after Start. A tap on the walk area sends an idle carrier to the fruit and
 * back, and the tests compare the box, its text and picture, the animation clips and the reported
 * events afterwards. Managed cases put a fairy in the save, which keeps the carriers going without
 * taps. Times are counted in frames, 60 to the second.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/SceneScale.h"
#include "production/TransporterController.h"

namespace {

// Its location and floor match the branch that Start seeds on floor 0. It has to be in the save
// before the game loads, so tests add it through the edit callback.
ManagerProfile BranchFairy() {
    ManagerProfile profile;
    profile.assign = true;
    profile.location = Location::Kitchen;
    profile.kitchenFloor = 0;
    return profile;
}

// The real game over a save with one branch, past the guided first pages.
struct BranchGame {
    GameHarness game;

    // `edit` changes the save before the game loads it.
    void Start(int level = 1, const std::function<void(Database&)>& edit = {}) {
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([&](Database& database) {
            KitchenData branch;
            branch.level = level;
            branch.floor = 0;
            database.restaurant[0].kitchen.push_back(branch);
            // With step 1 done and step 2 open, the hint to tap the branch is up when the game
            // starts.
            database.tutorialCompleted = {1};
            // Runs last, so an edit finds the branch already at kitchen[0] and can change it or
            // replace the tutorial list.
            if (edit) {
                edit(database);
            }
        });
        game.StartGame();
    }

    // Looked up afresh on each call, so BranchGame itself keeps no pointer into the running chain.
    KitchenController& branch() { return *ProductionChain::Instance().kitchenController.at(0); }
    TransporterController& carrier(std::size_t i) { return *branch().transporters().at(i); }
    double Box() { return branch().kitchenData()->cash; }
    double Load() { return branch().kitchenProperties.transporterCapacity; }
    const std::string& BoxText() { return game.TextOf("Branch/CashText").text; }
    const std::string& BoxPicture() { return game.ImageOf("Branch/Box").sprite; }
    bool AllAtRest() {
        const auto& carriers = branch().transporters();
        return std::all_of(carriers.begin(), carriers.end(), [](const TransporterController* c) { return c->isIdle; });
    }
    // Tests for rest before each frame, so a branch already at rest runs no frame at all. The
    // default limit is 30 * 60 = 1800 frames. A failed assertion here leaves this helper but not
    // the test that called it.
    void RunToRest(double limit = 30.0) {
        for (int frame = 0; frame < static_cast<int>(limit * 60.0) && !AllAtRest(); ++frame) {
            game.Frame();
        }
        ASSERT_TRUE(AllAtRest()) << "the carriers are still out after " << limit << " s";
    }
    // Frames from now until something lands in the box; -1 when nothing does within `limit` seconds.
    int FramesToDrop(double limit = 30.0) {
        // Any change of the box counts, a withdrawal too, so nothing else may touch the box
        // meanwhile. Counting starts at 1: a drop in the very next frame returns 1.
        double before = Box();
        for (int frame = 1; frame <= static_cast<int>(limit * 60.0); ++frame) {
            game.Frame();
            if (Box() != before) {
                return frame;
            }
        }
        return -1;
    }
    // Gives each click as "Animal AnimalState", such as "ClickBird active". The list covers the
    // whole game so far, so a test that wants to show no new click compares two snapshots.
    std::vector<std::string> AnimalClicks() {
        std::vector<std::string> clicks;
        for (const AnalyticsEvent& event : game.Events("ClickAnimal")) {
            clicks.push_back(GameHarness::Parameter(event, "Animal") + " " +
                             GameHarness::Parameter(event, "AnimalState"));
        }
        return clicks;
    }
};

TEST(BranchTest, ATapSendsTheWeaselForOneLoadThatLandsInTheBox) {
    BranchGame branch;
    branch.Start();
    EXPECT_EQ(branch.BoxText(), "0");
    EXPECT_EQ(branch.BoxPicture(), "branch_box_empty");
    EXPECT_TRUE(branch.game.Shows("Branch/Tutorial_2"));
    EXPECT_FALSE(branch.game.Shows("Tutorial_3"));

    ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
    EXPECT_FALSE(branch.carrier(0).isIdle);
    EXPECT_FALSE(branch.game.Shows("Branch/Tutorial_2"));
    EXPECT_TRUE(GameManager::IsDoneTutorial(2));

    const Animator& weasel = *branch.carrier(0).animator;
    const Animator& bird = *branch.game.Find("Branch/Bird").GetComponent<Animator>();
    std::vector<std::string> birdClips;
    std::vector<std::string> baskets;
    std::vector<std::string> weaselClips;
    for (int frame = 0; frame < 30 * 60 && !branch.AllAtRest(); ++frame) {
        branch.game.Frame();
        // Records a value only when it differs from the last one noted, so the lists hold the
        // order of changes and not their length: idle, idle, take_fruit becomes idle, take_fruit.
        // A clip that comes back later is listed again, as the closing "idle" is.
        auto note = [](std::vector<std::string>& seen, const std::string& now) {
            if (seen.empty() || seen.back() != now) {
                seen.push_back(now);
            }
        };
        note(weaselClips, weasel.animationName());
        note(birdClips, bird.animationName());
        note(baskets, branch.game.ImageOf("Branch/BirdBox").sprite);
    }
    // The loop also ends at its frame limit, so this tells a finished trip from one that ran out
    // of time.
    ASSERT_TRUE(branch.AllAtRest());
    // The first harvest waits no time at all, so "idle" is only seen for a frame.
    EXPECT_EQ(weaselClips, (std::vector<std::string>{"walk_no_fruit", "idle", "take_fruit", "walk_fruit",
                                                      "drop_fruit", "idle"}));
    EXPECT_EQ(birdClips, (std::vector<std::string>{"idle", "fruit_take_drop", "idle_full"}));
    EXPECT_EQ(baskets, (std::vector<std::string>{"basket_empty", "basket_full", "basket_empty"}));

    EXPECT_EQ(branch.Box(), branch.Load());
    EXPECT_EQ(branch.BoxText(), GameUtilities::Currencies::Convert(branch.Load()));
    EXPECT_EQ(branch.BoxPicture(), "branch_box_full");
    EXPECT_TRUE(branch.game.Shows("Tutorial_3")) << "fruit in a box points at the lift";
    EXPECT_EQ(branch.carrier(0).node()->localPosition(), branch.carrier(0).restingPosition);
    EXPECT_FALSE(weasel.node()->flipped()) << "back at rest it faces the fruit again";
    EXPECT_EQ(branch.game.Events("tutorial").size(), 1u);
}

// Both trips start from rest and walk equally far, so the walks cancel out and the difference is
// the harvest wait alone. The take step is one second divided by the boost and is part of the
// harvest time. If capacity over speed were 4, the wait would be 4 - 1 = 3 seconds or 180 frames,
// and with a boost of 2 it would be 2 - 0.5 = 1.5 seconds or 90 frames.
TEST(BranchTest, TheFirstTripSkipsTheHarvestWaitThatLaterTripsMake) {
    // With a harvest skill running, the harvest and the take step both go faster.
    for (float harvestBoost : {1.0f, 2.0f}) {
        SCOPED_TRACE(harvestBoost);
        BranchGame branch;
        branch.Start();
        // Set before the first tap, so that both trips run at the same boost.
        branch.branch().boostController.cookingSpeedBoost = harvestBoost;
        const KitchenProperties& figures = branch.branch().kitchenProperties;
        double harvest = figures.transporterCapacity / (figures.workingSpeed * harvestBoost);
        double harvestWait = harvest - 1.0 / harvestBoost;

        ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
        int first = branch.FramesToDrop();
        // After the drop the carrier still has to walk back. A second tap before that would find
        // nobody idle and start no trip.
        branch.RunToRest();
        ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
        int second = branch.FramesToDrop();
        // FramesToDrop gives -1 on a timeout, and that must not slip into the subtraction below.
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        EXPECT_NEAR(second - first, harvestWait * 60.0, 1.0);
        EXPECT_FLOAT_EQ(branch.carrier(0).cookingTime, static_cast<float>(harvest));
    }
}

TEST(BranchTest, ATripTakesTheWalksTheProductionFiguresCountOn) {
    BranchGame branch;
    branch.Start();
    KitchenController& kitchen = branch.branch();
    // The walk out and the walk to the stop, then the one-second take step of a first trip.
    double walk = kitchen.distance / kitchen.kitchenProperties.walkingSpeed;
    ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
    // With a walk of 2 seconds this would be (2 * 2 + 1) * 60 = 300 frames. The 3 frames of
    // tolerance leave room for steps that end between two frames.
    EXPECT_NEAR(branch.FramesToDrop(), (2.0 * walk + 1.0) * 60.0, 3.0);
}

// The second tap still hits the walk area and returns true, but it sends nobody, reports no click
// and is not saved up for later: after the carrier rests, the box holds a single load.
TEST(BranchTest, ATapWhileEveryCarrierIsOutChangesNothing) {
    BranchGame branch;
    branch.Start();
    ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
    branch.game.Run(1.5);  // harvesting at the fruit, away from the middle of the branch
    ASSERT_FALSE(branch.carrier(0).isIdle);
    std::vector<std::string> clicks = branch.AnimalClicks();
    Vec2 where = branch.carrier(0).node()->localPosition();

    ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
    EXPECT_EQ(branch.AnimalClicks(), clicks);
    EXPECT_EQ(branch.carrier(0).node()->localPosition(), where);
    EXPECT_EQ(branch.game.Events("tutorial").size(), 1u) << "the tap step is completed once";
    branch.RunToRest();
    EXPECT_EQ(branch.Box(), branch.Load()) << "one trip, one load";
}

// The third expected click comes from the tap on the walk area, which reports the weasel as well
// as sending it. The bird is reported active before the first trip and notActive after it. The
// single load at the end shows that none of the taps on the animals started a trip.
TEST(BranchTest, TappingTheAnimalsReportsThemAndSendsNobody) {
    BranchGame branch;
    branch.Start();
    ASSERT_TRUE(branch.game.Tap("Branch/KitchenGroup/Transporter/Weasel"));
    EXPECT_TRUE(branch.carrier(0).isIdle);
    ASSERT_TRUE(branch.game.Tap("Branch/Bird"));
    ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
    branch.RunToRest();
    ASSERT_TRUE(branch.game.Tap("Branch/Bird"));
    EXPECT_EQ(branch.AnimalClicks(), (std::vector<std::string>{"ClickWeasel notActive", "ClickBird active",
                                                               "ClickWeasel notActive", "ClickBird notActive"}));
    EXPECT_EQ(branch.Box(), branch.Load());
}

TEST(BranchTest, AnUpgradeThatAddsACarrierPlacesItFurtherRight) {
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "managed" : "tapped");
        BranchGame branch;
        // Read before Start because the starting level depends on it: a first bonus level of 10
        // would seed a branch at level 9, one upgrade short of the second carrier.
        const int bonusLevel = branch.game.configuration.kitchen.bonusTransporterLevel.at(0);
        branch.Start(bonusLevel - 1, [&](Database& database) {
            if (managed) {
                database.restaurant[0].profile.push_back(BranchFairy());
            }
        });
        KitchenController& kitchen = branch.branch();
        ASSERT_EQ(kitchen.transporters().size(), 1u);
        EXPECT_EQ(branch.carrier(0).isIdle, !managed) << "a fairy sets the branch working from the start";

        // Upgrade applies the level found in the data, so the level is raised first. The second
        // call below, with the level unchanged, must leave the carriers alone.
        kitchen.kitchenData()->level = bonusLevel;
        kitchen.Upgrade();
        ASSERT_EQ(kitchen.transporters().size(), 2u);
        EXPECT_EQ(branch.game.TextOf("Branch/LevelButton/Level").text, std::to_string(bonusLevel));
        // Measured before another frame runs, since a managed newcomer is already at work and
        // would walk off its place. The spacing is in scene units, hence the factor to canvas
        // units.
        Vec2 stop = kitchen.gatheringPoint->position();
        Vec2 added = branch.carrier(1).node()->position();
        EXPECT_NEAR(added.x - stop.x, KitchenController::kTransporterSpacing * kCanvasUnitsPerSceneUnit, 1e-3);
        EXPECT_NEAR(added.y, stop.y, 1e-3);
        EXPECT_EQ(branch.carrier(1).isIdle, !managed);

        kitchen.Upgrade();
        EXPECT_EQ(kitchen.transporters().size(), 2u) << "the same level adds nobody";
    }
}

TEST(BranchTest, WithAFairyTheCarriersLoopByThemselves) {
    BranchGame branch;
    branch.Start(1, [](Database& database) { database.restaurant[0].profile.push_back(BranchFairy()); });
    branch.game.Run(20.0);
    // Nothing else in this save is managed or tapped, so the box only fills, and its content
    // divided by one load is the number of trips. Half a load landing would give something like
    // 3.5 and fail the floor check.
    double trips = branch.Box() / branch.Load();
    EXPECT_GE(trips, 3.0);
    EXPECT_EQ(trips, std::floor(trips)) << "only whole loads land";
    EXPECT_FALSE(branch.carrier(0).isIdle);
}

TEST(BranchTest, TheLevelArrowsShowWhatTheFruitAffords) {
    struct Case {
        int levels;  // the fruit buys this many levels and not one more
        bool arrows[3];
    };
    // The cases sit on both sides of the steps at 1, 10 and 50 levels: 9 still lights one arrow,
    // 10 lights two, 49 still two and 50 all three.
    const Case cases[] = {
        {0, {false, false, false}}, {1, {true, false, false}}, {9, {true, false, false}},
        {10, {true, true, false}},  {49, {true, true, false}}, {50, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        BranchGame branch;
        branch.Start();
        GameManager& hub = GameManager::Instance();
        const GameProcess& prices = GameProcess::Instance();
        double enough = c.levels > 0 ? prices.GetUpgradePrice(1, c.levels, 0, Location::Kitchen, 0) : 0.0;
        double tooLittle = prices.GetUpgradePrice(1, c.levels + 1, 0, Location::Kitchen, 0);
        // SetCash takes a change, not a new total, so the present cash is subtracted. The target
        // lies midway between two prices, clear of rounding at either: with prices of 100 and 110
        // it is 105, and a game holding 30 is given 75.
        hub.SetCash((enough + tooLittle) / 2.0 - hub.database->cash);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(branch.game.Shows("Branch/LevelButton/LevelUp" + std::to_string(i)), c.arrows[i]) << i;
        }
    }
}

TEST(BranchTest, ABoxTheLiftEmptiedLooksEmptyUntilTheNextDrop) {
    BranchGame branch;
    branch.Start();
    ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
    branch.RunToRest();
    ASSERT_EQ(branch.BoxPicture(), "branch_box_full");

    // A negative change takes fruit out as the lift would. Half a load leaves the picture full,
    // and taking exactly what remains brings the box to zero and switches it to empty.
    branch.branch().SetCash(-branch.Load() / 2.0);
    EXPECT_EQ(branch.BoxPicture(), "branch_box_full") << "fruit is left";
    branch.branch().SetCash(-branch.Box());
    EXPECT_EQ(branch.Box(), 0.0);
    EXPECT_EQ(branch.BoxText(), "0");
    EXPECT_EQ(branch.BoxPicture(), "branch_box_empty");

    ASSERT_TRUE(branch.game.Tap("Branch/WalkArea"));
    branch.RunToRest();
    EXPECT_EQ(branch.BoxPicture(), "branch_box_full");
}

// No carrier has gone out, so the text and picture have to come from the saved amount while the
// branch loads.
TEST(BranchTest, ASavedBoxWithFruitLooksFull) {
    BranchGame branch;
    branch.Start(1, [](Database& database) { database.restaurant[0].kitchen[0].cash = 1500.0; });
    EXPECT_EQ(branch.BoxText(), GameUtilities::Currencies::Convert(1500.0));
    EXPECT_EQ(branch.BoxPicture(), "branch_box_full");
}

}  // namespace
