/*
 * Plays trips of the lift that carries fruit from the branches' boxes down to the pile at the
 * bottom. A World describes the save; Play writes it, launches the game, and a tap on the cabin or
 * a seated fairy starts a trip. The tests then run frame by frame while the controller's
 * transporting flag is set, watching the cabin's height, its load and its loading bar, and
 * afterwards compare the box records, the labels and the pile. Heights are measured on the canvas
 * against the home point and the branch stops. The controllers are reached through singletons, so
 * a game has to be started before any of the lookups.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/ProductionChain.h"
#include "production/SceneScale.h"

namespace {

// The lift at level 1 with the shipped tuning: 60 fruit a trip, loaded at 60 fruit a second.
constexpr double kCapacity = 60.0;
// The cabin is back home once less than this above it, in canvas units.
constexpr float kHomeTolerance = ElevatorController::kHomeTolerance * kCanvasUnitsPerSceneUnit;
// Far more play than any trip here takes.
constexpr double kLongest = 120.0;

// What a test wants in the save before the launch. An empty box list means a tree without
// branches, and a box's index is the floor the tests use to refer to it.
struct World {
    std::vector<double> boxes;   // one branch per box, bottom up
    bool liftFairy = false;
    std::vector<int> stepsDone;
};

class LiftTest : public ::testing::Test {
protected:
    void Play(const World& world) {
        game.SeedSave([&](Database& database) {
            Restaurant& current = database.restaurant[0];
            for (double box : world.boxes) {
                KitchenData branch;
                // The floor is the number of branches already there, so they run on without gaps:
                // boxes {10, 0} on a save without branches become floors 0 and 1.
                branch.floor = static_cast<int>(current.kitchen.size());
                branch.cash = box;
                current.kitchen.push_back(branch);
            }
            if (world.liftFairy) {
                ManagerProfile fairy;
                fairy.assign = true;
                fairy.location = Location::Elevator;
                current.profile.push_back(fairy);
            }
            // Replaces the list of finished steps, so by default no guided step counts as done.
            database.tutorialCompleted = world.stepsDone;
        });
        game.store.SetInt("OnBoardingScreen", 1);
        game.StartGame();
    }

    ElevatorController& lift() { return *ProductionChain::Instance().elevator; }
    Node& cabin() { return game.Find("Lift/Cabin"); }
    float CabinHeight() { return cabin().position().y; }
    float HomeHeight() { return game.Find("Lift/CabinPoint").position().y; }
    // Where the cabin stands beside a branch's box: its floor level with the branch's stop.
    float StopOf(int floor) {
        // The cabin's position is half its height above its floor. With a gathering point at 500
        // and a cabin 200 high, the cabin stands at 600.
        return BranchViews()[static_cast<std::size_t>(floor)]->Find("GatheringPoint")->position().y +
               cabin().size().y * 0.5f;
    }
    bool Loading() { return game.Shows("Lift/Cabin/Progress"); }
    float FillHeight() { return game.Find("Lift/Cabin/CabinArt/ProductFill").size().y; }
    const std::string& Pile() { return game.TextOf("LiftPile/FruitImage/PileText").text; }
    std::string Box(int floor) {
        return BranchViews()[static_cast<std::size_t>(floor)]->Find("CashText")->GetComponent<Text>()->text;
    }
    // The stored number behind the label that Box reads. Tests check both where the display
    // matters as well as the amount.
    double BoxRecord(int floor) { return GameManager::Instance().Kitchen(floor)->cash; }
    // The branch views, bottom up.
    std::vector<Node*> BranchViews() {
        // The content node lists its children from the top down, with one item above the branches
        // and one below that are not branches. Both are dropped and the rest is turned round:
        // {top, floor 2, floor 1, floor 0, bottom} becomes floors 0, 1, 2. The content needs at
        // least those two children.
        std::vector<Node*> views = game.Find("KitchenContent").children();
        views.erase(views.begin());
        views.pop_back();
        std::reverse(views.begin(), views.end());
        return views;
    }
    // Frames until the condition holds, each watched; false when it does not within kLongest.
    bool RunUntil(const std::function<bool()>& done, const std::function<void()>& watch = {}) {
        for (int frame = 0; frame < static_cast<int>(kLongest * 60.0); ++frame) {
            if (done()) {
                return true;
            }
            game.Frame();
            // The default watch is an empty function, and calling that would throw.
            if (watch) {
                watch();
            }
        }
        return done();
    }
    // Returns at once when no trip is running, so the trip has to be started first.
    bool RunTripToItsEnd(const std::function<void()>& watch = {}) {
        return RunUntil([this] { return !lift().transporting; }, watch);
    }

    GameHarness game;
};

TEST_F(LiftTest, ATapStartsNoTripWithoutABranchAndNoSecondOneDuringATrip) {
    {
        // This game lives in its own block and is gone before Play launches the fixture's. Both
        // are reached through the same singleton accessors.
        GameHarness bare;
        bare.store.SetInt("OnBoardingScreen", 1);
        bare.StartGame();
        Node& home = bare.Find("Lift/Cabin");
        float before = home.position().y;
        EXPECT_TRUE(bare.Tap("Lift/Cabin")) << "the tap reaches the cabin";
        bare.Run(3.0);
        EXPECT_FALSE(ProductionChain::Instance().elevator->transporting);
        EXPECT_EQ(home.position().y, before);
    }

    Play({.boxes = {10.0, 0.0}});
    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    ASSERT_TRUE(lift().transporting);
    game.Run(0.5);
    // The first half second is left out, and both measured spans last exactly one second, so equal
    // speeds give equal climbs.
    float first = CabinHeight();
    game.Run(1.0);
    float climbed = CabinHeight() - first;
    ASSERT_GT(climbed, 0.0f);
    ASSERT_TRUE(game.Tap("Lift/Cabin")) << "the cabin is still there to tap on its way up";
    float second = CabinHeight();
    game.Run(1.0);
    EXPECT_NEAR(CabinHeight() - second, climbed, 0.01f) << "a second trip would have doubled the speed";

    ASSERT_TRUE(RunTripToItsEnd());
    EXPECT_EQ(Pile(), "10") << "one trip's load, once";
    float rest = CabinHeight();
    // A trip queued by the second tap would move the cabin within these seconds.
    game.Run(3.0);
    EXPECT_EQ(CabinHeight(), rest) << "no trip was queued by the second tap";
    EXPECT_FALSE(lift().transporting);
}

TEST_F(LiftTest, WithEveryBoxEmptyTheCabinRidesToTheTopAndBackCarryingNothing) {
    Play({.boxes = {0.0, 0.0, 0.0}});
    float home = HomeHeight();
    float top = StopOf(2);
    // Starts from the resting height, so the maximum is right even if the cabin did not move.
    float highest = CabinHeight();
    bool loaded = false;
    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    // Peak height and loading bar exist only during the ride, so they are gathered on every frame;
    // afterwards the cabin is home again and shows neither.
    ASSERT_TRUE(RunTripToItsEnd([&] {
        highest = std::max(highest, CabinHeight());
        loaded = loaded || Loading();
    }));

    EXPECT_NEAR(highest, top, 0.01f) << "up to the top branch's box, no further";
    // The cabin may stop slightly above home but not below it, hence one check for each side.
    EXPECT_GE(CabinHeight(), home);
    EXPECT_LT(CabinHeight() - home, kHomeTolerance) << "back at home";
    EXPECT_FALSE(loaded) << "no loading bar: nothing was loaded or unloaded";
    EXPECT_EQ(Pile(), "0");
    EXPECT_FALSE(game.Shows("LiftPile/FruitImage"));
    EXPECT_EQ(lift().elevatorData()->cash, 0.0);
    EXPECT_EQ(game.TextOf("Lift/Cabin/CabinText").text, "0");
    EXPECT_EQ(FillHeight(), 0.0f);
}

TEST_F(LiftTest, TheCabinRidesWithTheTreeWhileItScrolls) {
    Play({.boxes = {0.0, 0.0, 0.0}});
    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    game.Run(1.0);
    float home = HomeHeight();
    // The ride is measured from the home point, which scrolls with the tree. A bare canvas height
    // would change by the scroll as well as by the climb.
    float beforeScroll = CabinHeight() - home;
    game.Find("TreeScroll").GetComponent<ScrollArea>()->verticalNormalizedPosition = 1.0f;
    game.Frame();
    ASSERT_LT(HomeHeight(), home - 100.0f) << "the tree has scrolled";
    // The five units leave room for the climb of the single frame that was run, while the tree
    // itself moved by more than a hundred.
    EXPECT_NEAR(CabinHeight() - HomeHeight(), beforeScroll, 5.0f) << "one frame's ride, no jump";
    // A start far below any real height, so the first frame replaces it. The difference is taken
    // anew on each frame because the stop may move along with the tree.
    float highestAboveTop = -1.0e9f;
    ASSERT_TRUE(RunTripToItsEnd([&] { highestAboveTop = std::max(highestAboveTop, CabinHeight() - StopOf(2)); }));
    EXPECT_NEAR(highestAboveTop, 0.0f, 0.01f) << "beside the top branch's box";
    EXPECT_LT(CabinHeight() - HomeHeight(), kHomeTolerance);
}

TEST_F(LiftTest, AnOverFullFirstBranchFillsTheCabinAndKeepsTheRest) {
    Play({.boxes = {100.0, 7.0, 9.0}});
    float first = StopOf(0);
    float highest = CabinHeight();
    std::string carried;
    float fullFill = 0.0f;
    std::string monkey;
    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    ASSERT_TRUE(RunTripToItsEnd([&] {
        highest = std::max(highest, CabinHeight());
        // Only the first frame with a load is recorded: once the text is set, the condition fails.
        // By the end of the trip the cabin is empty again, so these values have to be caught on
        // the way.
        if (lift().totalCashTransport > 0.0 && carried.empty()) {
            carried = game.TextOf("Lift/Cabin/CabinText").text;
            fullFill = FillHeight();
            monkey = game.Find("Lift/Cabin/CabinArt/Monkey").GetComponent<Animator>()->animationName();
        }
    }));

    EXPECT_EQ(carried, "60");
    EXPECT_EQ(fullFill, ElevatorController::kFullFillHeight);
    EXPECT_EQ(monkey, "idle_basket_full");
    // With 60 of the 100 fruit loaded there is no room left, so the cabin turns back at the first
    // stop.
    EXPECT_NEAR(highest, first, 0.01f) << "the higher branches were not visited";
    EXPECT_EQ(BoxRecord(0), 100.0 - kCapacity);
    EXPECT_EQ(Box(0), "40");
    EXPECT_EQ(Box(1), "7");
    EXPECT_EQ(Box(2), "9");
    EXPECT_EQ(Pile(), "60");
    EXPECT_TRUE(game.Shows("LiftPile/FruitImage"));
    EXPECT_EQ(game.TextOf("Lift/Cabin/CabinText").text, "0") << "emptied at the silo";
    EXPECT_EQ(FillHeight(), 0.0f);
}

TEST_F(LiftTest, TheBranchesAreVisitedFromTheLowestUntilTheCabinIsFull) {
    // The cabin takes 25, then nothing, then 35 of the 50, which makes 60. That leaves 15 in the
    // third box, and the 30 in the fourth are not reached.
    Play({.boxes = {25.0, 0.0, 50.0, 30.0}});
    float third = StopOf(2);
    float highest = CabinHeight();
    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    ASSERT_TRUE(RunTripToItsEnd([&] { highest = std::max(highest, CabinHeight()); }));

    EXPECT_NEAR(highest, third, 0.01f) << "full at the third branch";
    EXPECT_EQ(BoxRecord(0), 0.0);
    EXPECT_EQ(BoxRecord(2), 15.0) << "only the room left: 60 - 25";
    EXPECT_EQ(BoxRecord(3), 30.0);
    EXPECT_EQ(Pile(), "60");
}

TEST_F(LiftTest, AnyLoadShowsAtLeastThirtyUnitsOfFruit) {
    // One hundredth of the capacity is 0.6 fruit. In proportion to the full height of 116 that
    // would be a strip of 1.16 units, so the lower limit of 30 applies.
    Play({.boxes = {kCapacity * 0.01}});
    float carried = -1.0f;
    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    ASSERT_TRUE(RunTripToItsEnd([&] {
        // The negative start value marks that nothing has been recorded yet, so only the first
        // loaded frame counts.
        if (lift().totalCashTransport > 0.0 && carried < 0.0f) {
            carried = FillHeight();
        }
    }));
    EXPECT_EQ(carried, 30.0f) << "not 1.16";

    struct Case {
        float load;
        float height;
    };
    // An empty cabin shows nothing, without the lower limit. A fifth would be 23.2 and is raised
    // to 30; a half is 58, above the limit, and stays in proportion.
    const Case cases[] = {{0.0f, 0.0f}, {0.2f, 30.0f}, {0.5f, 58.0f}, {1.0f, 116.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        // Called directly once the trip is over, so the lift does not set the fill itself in
        // between.
        lift().FillProduct(c.load);
        EXPECT_FLOAT_EQ(FillHeight(), c.height);
        EXPECT_EQ(game.Find("Lift/Cabin/CabinArt/ProductFill").size().x, 150.0f) << "the width stays";
    }
}

TEST_F(LiftTest, LoadingLastsForTheBoxAtArrivalAndTakesTheBoxAtTheEnd) {
    struct Case {
        const char* name;
        double atArrival;
        double duringLoading;   // the box as the carriers leave it meanwhile; < 0 leaves it alone
        double carried;
        double left;
    };
    // The box at arrival sets how long loading lasts, and the box at the end sets what is taken,
    // up to the 60 that fit. In the first case 30 fruit mean about half a second, yet the 50 lying
    // there afterwards are all taken. In the last, 100 lie there at the end: 60 go and 40 stay.
    const Case cases[] = {
        {"carriers add meanwhile", 30.0, 50.0, 50.0, 0.0},
        {"untouched", 30.0, -1.0, 30.0, 0.0},
        {"more than the room", 40.0, 100.0, 60.0, 40.0},
    };
    std::vector<int> loadingFrames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        fresh.SeedSave([&](Database& database) {
            KitchenData branch;
            branch.cash = c.atArrival;
            database.restaurant[0].kitchen.push_back(branch);
        });
        fresh.store.SetInt("OnBoardingScreen", 1);
        fresh.StartGame();
        ElevatorController& elevator = *ProductionChain::Instance().elevator;
        ASSERT_TRUE(fresh.Tap("Lift/Cabin"));
        int frames = 0;
        // Waits up to 3600 frames for the bar to appear. The inner loop then counts the frames it
        // stays visible, and a count above zero ends the search.
        for (int i = 0; i < 60 * 60 && frames == 0; ++i) {
            fresh.Frame();
            while (fresh.Shows("Lift/Cabin/Progress")) {
                if (frames == 0) {
                    EXPECT_EQ(fresh.Events("ClickAnimal").size(), 1u);
                    // A tap while loading still reaches the cabin and is reported, but as
                    // "notActive", while the tap that started the trip was "active".
                    ASSERT_TRUE(fresh.Tap("Lift/Cabin"));
                    std::vector<AnalyticsEvent> clicks = fresh.Events("ClickAnimal");
                    EXPECT_EQ(GameHarness::Parameter(clicks.front(), "AnimalState"), "active");
                    EXPECT_EQ(GameHarness::Parameter(clicks.back(), "AnimalState"), "notActive");
                    if (c.duringLoading >= 0.0) {
                        // Changed on the first frame of the bar, when the loading time has already
                        // been settled from the old amount.
                        GameManager::Instance().Kitchen(0)->cash = c.duringLoading;
                    }
                }
                ++frames;
                fresh.Frame();
            }
        }
        ASSERT_GT(frames, 0) << "the loading bar showed";
        // Read on the frame the bar goes away, while the load is still in the cabin.
        EXPECT_EQ(elevator.totalCashTransport, c.carried);
        EXPECT_EQ(GameManager::Instance().Kitchen(0)->cash, c.left);
        loadingFrames.push_back(frames);
    }
    // Both of these arrive at a box of 30, although one of them ends up carrying 50. The third
    // arrives at 40 and so has to take longer.
    EXPECT_EQ(loadingFrames[0], loadingFrames[1]) << "the box at arrival sets the loading time";
    EXPECT_GT(loadingFrames[2], loadingFrames[1]);
}

TEST_F(LiftTest, TheLevelArrowsCountTheLiftsOwnUpgrades) {
    // The shipped silo is priced as the lift is; here it is dearer, so that its prices would show.
    game.configuration.restaurant.baseUpgradePrice *= 10;
    Play({.boxes = {0.0}});
    GameProcess& process = GameProcess::Instance();
    GameManager& hub = GameManager::Instance();
    // Fruit for that many levels from level 1 at full price, and not for one more.
    auto Between = [&](int levels) {
        return (process.GetUpgradePrice(1, levels, 0, Location::Elevator, 0) +
                process.GetUpgradePrice(1, levels + 1, 0, Location::Elevator, 0)) / 2.0;
    };
    struct Case {
        int levels;       // levels the fruit pays for at the lift's prices
        int reduced;      // percent off the lift's prices
        std::vector<bool> arrows;
    };
    // The arrows light up from 1, 10 and 50 affordable levels. The last case has fruit for nine
    // levels at full price, which would light one arrow; at half price it reaches ten, so the
    // second shows that the cut is counted.
    const Case cases[] = {
        {0, 0, {false, false, false}}, {1, 0, {true, false, false}},  {10, 0, {true, true, false}},
        {50, 0, {true, true, true}},   {9, 50, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, " << c.reduced << "% off");
        double fruit = c.levels == 0 ? 0.0 : Between(c.levels);
        lift().boostController.upgradeCostReduced = c.reduced;
        // SetCash adds its argument to the total, so passing the difference brings the total to
        // exactly the fruit wanted, whatever the case before left behind.
        hub.SetCash(fruit - hub.database->cash);
        std::vector<bool> shown;
        for (int i = 0; i < 3; ++i) {
            shown.push_back(game.Shows("TreeBase/LevelButton/LevelUp" + std::to_string(i)));
        }
        EXPECT_EQ(shown, c.arrows);
    }
    // The same fruit buys a different number of branch or silo levels, so another station's
    // prices would show other arrows.
    double tenLevels = Between(10);
    // Confirms that the sum stands for ten levels at the lift's prices, so the two checks below
    // really compare stations.
    EXPECT_EQ(process.GetMaxUpgradeLevel(tenLevels, 0, 1, Location::Elevator, 0), 10);
    EXPECT_NE(process.GetMaxUpgradeLevel(tenLevels, 0, 1, Location::Kitchen, 0), 10);
    EXPECT_NE(process.GetMaxUpgradeLevel(tenLevels, 0, 1, Location::Restaurant, 0), 10);
}

TEST_F(LiftTest, AManagedLiftStartsTheNextTripAtOnce) {
    for (bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "with a fairy" : "without");
        GameHarness fresh;
        fresh.SeedSave([&](Database& database) {
            KitchenData branch;
            branch.cash = 10.0;
            database.restaurant[0].kitchen.push_back(branch);
            if (managed) {
                ManagerProfile fairy;
                fairy.assign = true;
                fairy.location = Location::Elevator;
                database.restaurant[0].profile.push_back(fairy);
            }
        });
        fresh.store.SetInt("OnBoardingScreen", 1);
        fresh.StartGame();
        ElevatorController& elevator = *ProductionChain::Instance().elevator;
        if (!managed) {
            // Without a fairy the first trip needs a tap; with one it is already under way after
            // the launch.
            ASSERT_TRUE(fresh.Tap("Lift/Cabin"));
        }
        ASSERT_TRUE(elevator.transporting) << "the fairy starts the first trip by itself";
        Node& cabin = fresh.Find("Lift/Cabin");
        // Where the cabin is on the frame the load reaches the pile.
        float unloaded = 0.0f;
        // Stops on the frame the pile first holds fruit, so the height kept is the one at the
        // moment of unloading. The frame limit ends the wait if nothing arrives.
        for (int frame = 0; frame < 60 * 60 && elevator.elevatorData()->cash == 0.0; ++frame) {
            fresh.Frame();
            unloaded = cabin.position().y;
        }
        ASSERT_EQ(fresh.TextOf("LiftPile/FruitImage/PileText").text, "10");
        // With a fairy the flag is set again by the end of the same frame, so a wait for it to
        // clear would miss the end of the trip. That is why the loop above watches the pile.
        EXPECT_EQ(elevator.transporting, managed);
        fresh.Frame();
        if (managed) {
            EXPECT_GT(cabin.position().y, unloaded) << "already riding up again";
        } else {
            // Two seconds, where the managed lift gets a single frame: long enough for an unwanted
            // trip to show.
            fresh.Run(2.0);
            EXPECT_EQ(cabin.position().y, unloaded) << "it waits for the next tap";
        }
    }
}

TEST_F(LiftTest, AFairyWaitingWithoutABranchRidesToTheFirstOneAddedDuringPlay) {
    Play({.liftFairy = true});
    ASSERT_FALSE(lift().transporting) << "nothing to visit yet";
    // The new branch view is stacked into the tree only on the next frame, while the lift is
    // started at once.
    GameManager::Instance().UnlockKitchen();
    ASSERT_TRUE(lift().transporting);
    float highest = CabinHeight();
    // The stop is worked out again for every test of the condition, because the new branch's view
    // moves into place while frames run. A height taken at the start could be the wrong one.
    ASSERT_TRUE(RunUntil([&] { return highest >= StopOf(0) - 0.01f; },
                         [&] { highest = std::max(highest, CabinHeight()); }));
    EXPECT_TRUE(lift().transporting) << "and goes on riding";
}

TEST_F(LiftTest, TheFirstTapOnTheLiftCompletesItsGuidedStepAndPointsAtTheSilo) {
    // With the first two steps done, the third is the one on show. The box holds fruit because the
    // fourth hint is expected once the trip has brought some to the pile.
    Play({.boxes = {10.0}, .stepsDone = {1, 2}});
    EXPECT_TRUE(game.Shows("Tutorial_3"));
    EXPECT_FALSE(game.Shows("Tutorial_4"));
    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    // The step counts as done at the tap, not at the end of the trip.
    EXPECT_TRUE(GameManager::IsDoneTutorial(3));
    EXPECT_FALSE(game.Shows("Tutorial_3"));
    std::vector<AnalyticsEvent> steps = game.Events("tutorial");
    // back() on an empty vector is undefined, so the test stops here if no step was reported.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(GameHarness::Parameter(steps.back(), "action_name"), "Step3");
    ASSERT_TRUE(RunTripToItsEnd());
    EXPECT_TRUE(game.Shows("Tutorial_4")) << "fruit on the pile: the silo is next";
}

}  // namespace
