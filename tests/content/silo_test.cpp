/*
 * Plays the silo of the real game: a tap or an assigned manager sends sellers from the counter to
 * the fruit pile and back, and the tests check what they carry, what a sale pays and which
 * animations run. SiloGame seeds a save, starts the game and reads pile, fruit and sellers from
 * the live objects, so its helpers work only after Start. Time advances by frames, counted at 60 a
 * second, and trips are compared as stretches of animation. Expected walking times are computed
 * from the scene and the production figures, so moving the counter or the pile does not break
 * them.
 */
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "production/SceneScale.h"
#include "production/WaiterController.h"
#include "rewards/BoostManager.h"

namespace {

// One stretch of a seller's animation: what played, how fast, for how many frames.
struct Segment {
    std::string name;
    float timeScale = 0.0f;
    int frames = 0;
};

// A stretch the seller is expected to play, for `seconds` (kToEnd: until the trip is over; kWalk:
// one walk between the counter and the pile).
struct Expected {
    // One entry matches one Segment: name and speed have to agree exactly, the length to within a
    // frame.
    std::string name;
    float timeScale;
    double seconds;
};
// Both markers are negative, so they cannot be mistaken for a real duration.
constexpr double kToEnd = -1.0;
constexpr double kWalk = -2.0;

// Placed in a save, this profile gives the silo a manager, which makes the sellers work without
// taps.
ManagerProfile SiloFairy() {
    ManagerProfile profile;
    profile.assign = true;
    profile.location = Location::Restaurant;
    return profile;
}

// The real game over a save with fruit on the lift's pile and guided steps 1 to 3 done.
struct SiloGame {
    GameHarness game;

    // `edit` changes the save before the game loads it; change game.configuration before Start.
    void Start(double pile, const std::function<void(Database&)>& edit = {}) {
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([&](Database& database) {
            // The pile and the finished steps are set first and `edit` runs last, so a test can
            // override them. With steps 1 to 3 done, the silo's own step 4 is the one waiting.
            database.restaurant[0].elevator.cash = pile;
            database.tutorialCompleted = {1, 2, 3};
            if (edit) {
                edit(database);
            }
        });
        game.StartGame();
    }

    RestaurantController& silo() { return *ProductionChain::Instance().restaurant; }
    // An index beyond the sellers present throws instead of reading past the end.
    WaiterController& seller(std::size_t i) { return *silo().waiterController.at(i); }
    double Pile() { return GameManager::Instance().World().elevator.cash; }
    double Fruit() { return GameManager::Instance().database->cash; }
    // What a sale multiplies its load by now (a permanent factor may apply).
    static double Boost() { return BoostManager::Instance().totalEffective; }
    // Seconds one walk between the counter and the pile takes, from the production figures.
    double WalkSeconds() {
        // Measured in scene units to match the walking speed: a distance of 3 at a speed of 1.5
        // would give 2 s.
        float distance = SceneDistance(silo().gatheringPoint, silo().exploitedPoint);
        return distance / silo().restaurantProperties.walkingSpeed;
    }
    // Also true before the first tap, so a trip has to be started before one of the loops below is
    // used.
    bool AllAtRest() {
        const auto& sellers = silo().waiterController;
        return std::all_of(sellers.begin(), sellers.end(), [](const WaiterController* s) { return s->isIdle; });
    }
    // Frames until every seller is back at rest, at most `limit` seconds.
    void RunToRest(double limit = 30.0) {
        // Stops at the limit without reporting it; 30 s are 1800 frames. A caller that depends on
        // the rest has to check its result afterwards.
        for (int frame = 0; frame < static_cast<int>(limit * 60.0) && !AllAtRest(); ++frame) {
            game.Frame();
        }
    }
    // The stretches of animation seller `i` plays, frame by frame, until every seller is at rest.
    std::vector<Segment> RecordTrip(std::size_t i, double limit = 30.0) {
        std::vector<Segment> segments;
        const Animator& animator = *seller(i).animator;
        // Rest is checked before the frame is run, so the frame in which the seller arrives is
        // still recorded. That is why an expected trip ends with a stretch of "idle".
        for (int frame = 0; frame < static_cast<int>(limit * 60.0) && !AllAtRest(); ++frame) {
            game.Frame();
            // A new stretch begins when the name or the speed changes. Two phases with the same
            // animation at the same speed merge into one, as both walks do when the pile is empty.
            if (segments.empty() || segments.back().name != animator.animationName() ||
                segments.back().timeScale != animator.timeScale) {
                segments.push_back({animator.animationName(), animator.timeScale, 0});
            }
            ++segments.back().frames;
        }
        return segments;
    }
    void ExpectSegments(const std::vector<Segment>& seen, const std::vector<Expected>& expected) {
        std::string names;
        for (const Segment& s : seen) {
            names += s.name + " ";
        }
        // Stops here when the counts differ, because the loop indexes both lists. The collected
        // names show in the failure what was really played.
        ASSERT_EQ(seen.size(), expected.size()) << names;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE(expected[k].name);
            EXPECT_EQ(seen[k].name, expected[k].name);
            EXPECT_FLOAT_EQ(seen[k].timeScale, expected[k].timeScale);
            // kWalk becomes the computed walking time, while kToEnd stays negative and skips the
            // length check. A stretch of 0.5 s may last 29 to 31 frames.
            double seconds = expected[k].seconds == kWalk ? WalkSeconds() : expected[k].seconds;
            if (seconds >= 0.0) {
                EXPECT_NEAR(seen[k].frames, seconds * 60.0, 1.0);
            }
        }
    }
    // The floating amounts now shown at the counter.
    std::vector<Node*> FloatingAmounts() {
        std::vector<Node*> shown;
        for (Node* child : game.Find("JumpCashPosition").children()) {
            // A node marked for destruction can still be among the children, but no longer counts
            // as shown.
            if (child->name() == RestaurantController::kJumpCashName && !child->isDestroying()) {
                shown.push_back(child);
            }
        }
        return shown;
    }
};

// No frame is run between the tap and the first two checks, so the tap itself has to set the
// seller off. Afterwards position, direction, fruit and pile must be as they were.
TEST(SiloTest, ASellerAtAnEmptyPileTurnsAtOnceAndSellsNothing) {
    SiloGame play;
    play.Start(0.0);
    double fruit = play.Fruit();
    WaiterController& waiter = play.seller(0);
    Vec2 rest = waiter.node()->localPosition();
    ASSERT_TRUE(play.game.Tap("SiloBuilding"));
    EXPECT_FALSE(waiter.isIdle);
    EXPECT_TRUE(waiter.animatorTransform->flipped()) << "it sets off towards the pile";

    // Both walks in one stretch of "walk_no_fruit": no loading and no selling between them.
    play.ExpectSegments(play.RecordTrip(0), {{"walk_no_fruit", 1.0f, 2.0 * play.WalkSeconds()}, {"idle", 1.0f, kToEnd}});
    EXPECT_TRUE(waiter.isIdle);
    EXPECT_EQ(waiter.node()->localPosition(), rest);
    EXPECT_TRUE(waiter.animatorTransform->flipped()) << "turned twice, it faces the pile again";
    EXPECT_EQ(play.Fruit(), fruit);
    EXPECT_EQ(play.Pile(), 0.0);
    EXPECT_TRUE(play.FloatingAmounts().empty());
}

// The work takes load / 20 seconds, and at most its last second is played as handling. For 10
// fruit that is 0.5 s, so the animation runs at double speed to fit; for 60 it is 3 s, made of 2 s
// idle and 1 s handling. 100 fruit are cut to a load of 60 and give the same trip.
TEST(SiloTest, LoadingAndSellingSplitTheirTimeBetweenWaitingAndHandling) {
    struct Case {
        const char* what;
        double pile;
        std::vector<Expected> trip;
    };
    // With 3 s per full load of 60, the silo loads and sells 20 fruit a second.
    const Case cases[] = {
        {"half a second's work: only the handling, at double speed",
         10.0,
         {{"walk_no_fruit", 1.0f, kWalk},
          {"take_fruit", 2.0f, 0.5},
          {"walk_fruit", 1.0f, kWalk},
          {"drop_fruit", 2.0f, 0.5},
          {"idle", 1.0f, kToEnd}}},
        {"three seconds' work: waiting, then a second of handling",
         60.0,
         {{"walk_no_fruit", 1.0f, kWalk},
          {"idle", 1.0f, 2.0},
          {"take_fruit", 1.0f, 1.0},
          {"walk_fruit", 1.0f, kWalk},
          {"drop_fruit", 1.0f, 1.0},
          {"idle", 1.0f, kToEnd}}},
        {"more than a load: the seller takes a full load and leaves the rest",
         100.0,
         {{"walk_no_fruit", 1.0f, kWalk},
          {"idle", 1.0f, 2.0},
          {"take_fruit", 1.0f, 1.0},
          {"walk_fruit", 1.0f, kWalk},
          {"drop_fruit", 1.0f, 1.0},
          {"idle", 1.0f, kToEnd}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiloGame play;
        play.game.configuration.restaurant.baseLoadingTime = 3.0f;
        play.Start(c.pile);
        // Guards the figures in the table: if a full load or the loading time changes, the test
        // stops here and not at a puzzling animation length.
        ASSERT_DOUBLE_EQ(play.silo().restaurantProperties.loadingSpeed, 20.0);
        double fruit = play.Fruit();
        ASSERT_TRUE(play.game.Tap("SiloBuilding"));
        play.ExpectSegments(play.RecordTrip(0), c.trip);
        double sold = std::min(c.pile, 60.0);
        // A pile of 100 sells 60 times the boost and leaves 40, which the pile's label has to show
        // too.
        EXPECT_EQ(play.Fruit(), fruit + sold * SiloGame::Boost());
        EXPECT_EQ(play.Pile(), c.pile - sold);
        EXPECT_EQ(play.game.TextOf("LiftPile/FruitImage/PileText").text, c.pile > sold ? "40" : "0");
    }
}

// The piles cover three situations. Of 100 the first seller takes everything, of 200 the second
// gets the remaining 59, and of 500 both fill up and leave 500 - 282 = 218.
TEST(SiloTest, TwoSellersAtOnePileNeverSellTheSameFruit) {
    // Level 10 has two sellers of 141 fruit; the one resting further left reaches the pile first.
    const double piles[] = {100.0, 200.0, 500.0};
    for (double pile : piles) {
        SCOPED_TRACE(pile);
        SiloGame play;
        play.Start(pile, [](Database& database) { database.restaurant[0].restaurant.level = 10; });
        ASSERT_EQ(play.silo().waiterController.size(), 2u);
        double capacity = play.silo().restaurantProperties.loadPerWaiter;
        double fruit = play.Fruit();
        ASSERT_TRUE(play.game.Tap("SiloBuilding"));
        double lowest = pile;
        for (int frame = 0; frame < 60 * 20 && !play.AllAtRest(); ++frame) {
            play.game.Frame();
            // Followed frame by frame, so that a pile dropping below zero on the way is noticed
            // even if it recovers by the end.
            lowest = std::min(lowest, play.Pile());
        }
        // Without this a trip cut off by the 20 s limit would be compared with fruit still being
        // carried.
        ASSERT_TRUE(play.AllAtRest());
        EXPECT_GE(lowest, 0.0);
        double taken = pile - play.Pile();
        EXPECT_EQ(taken, std::min(pile, 2.0 * capacity));
        EXPECT_EQ(play.Fruit() - fruit, taken * SiloGame::Boost()) << "sold exactly what left the pile";
    }
}

// The larger load factor lets one seller carry the 100 fruit in a single trip, so a boost of 2
// pays 200 in one sale and shows one floating amount.
TEST(SiloTest, ASaleIsMultipliedByTheBoostsAndItsAmountFloatsUpAndGoes) {
    struct Case {
        int totalEffective;
        const char* shown;  // the floating amount for a load of 100
    };
    const Case cases[] = {{2, "200"}, {3, "300"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalEffective);
        SiloGame play;
        play.game.configuration.restaurant.loadFactor = 200.0f;   // loads of 120
        play.Start(100.0);
        // Set after the start and before the tap, so this factor is in force when the sale is
        // made.
        BoostManager::Instance().totalEffective = c.totalEffective;
        double fruit = play.Fruit();
        ASSERT_TRUE(play.game.Tap("SiloBuilding"));
        // Ends on the frame in which the fruit changes. The floating amount has then only just
        // appeared and can be compared with the marker's position before it rises.
        for (int frame = 0; frame < 60 * 20 && play.Fruit() == fruit; ++frame) {
            play.game.Frame();
        }
        EXPECT_EQ(play.Fruit(), fruit + 100.0 * c.totalEffective);
        std::vector<Node*> floating = play.FloatingAmounts();
        ASSERT_EQ(floating.size(), 1u);
        Node* amount = floating.front();
        Text& text = *amount->Find("CashText")->GetComponent<Text>();
        EXPECT_EQ(text.text, c.shown);
        Vec2 start = amount->position();
        Vec2 marker = play.game.Find("JumpCashPosition").position();
        EXPECT_NEAR(start.x, marker.x, 1e-3);
        EXPECT_NEAR(start.y, marker.y, 1e-3);

        // The steps add up to 0.6 s, 1.1 s and 1.3 s after the sale. The amount is rising and
        // fading at the first, still present at the second and removed by the third.
        play.game.Run(0.6);
        EXPECT_GT(amount->position().y, start.y) << "it rises";
        EXPECT_LT(text.color.a, 1.0f) << "and fades";
        play.game.Run(0.5);
        EXPECT_EQ(play.FloatingAmounts().size(), 1u) << "still there at 1.1 s";
        play.game.Run(0.2);
        EXPECT_TRUE(play.FloatingAmounts().empty()) << "gone after its animation and 0.2 s";
    }
}

// The load is decided at the pile and not at the tap. The pile of 1000 is larger than either load,
// so what is missing at the end tells which of the two was used.
TEST(SiloTest, AnUpgradeReachesATripOnItsWayAtItsNextLoading) {
    SiloGame play;
    play.Start(1000.0);
    double before = play.silo().restaurantProperties.loadPerWaiter;
    ASSERT_TRUE(play.game.Tap("SiloBuilding"));
    // Half a second into the trip the seller must still be on its way to the pile, or it would
    // load by the old figure.
    play.game.Run(0.5);
    GameManager::Instance().World().restaurant.level = 5;
    // The level alone is only data; this call brings the production figures in line with it.
    play.silo().Upgrade();
    double after = play.silo().restaurantProperties.loadPerWaiter;
    ASSERT_GT(after, before);
    play.RunToRest();
    EXPECT_EQ(play.Pile(), 1000.0 - after);
}

// Seller number i rests 0.3 * i scene units left of the counter, so the first stands on it and the
// fourth 0.9 away. The upgrade cases check that sellers added during play are lined up like those
// present from the start.
TEST(SiloTest, SellersRestSideBySideLeftOfTheCounter) {
    struct Case {
        int level;
        int raisedTo;  // 0: no upgrade
        std::size_t sellers;
    };
    const Case cases[] = {{1, 0, 1}, {10, 0, 2}, {50, 0, 4}, {9, 10, 2}, {9, 25, 3}};
    for (const Case& c : cases) {
        // Puts both levels into one number: 9 raised to 25 appears as 9025.
        SCOPED_TRACE(c.level * 1000 + c.raisedTo);
        SiloGame play;
        play.Start(0.0, [&](Database& database) { database.restaurant[0].restaurant.level = c.level; });
        if (c.raisedTo != 0) {
            GameManager::Instance().World().restaurant.level = c.raisedTo;
            play.silo().Upgrade();
            EXPECT_EQ(play.game.TextOf("Silo/LevelButton/Level").text, std::to_string(c.raisedTo));
        }
        ASSERT_EQ(play.silo().waiterController.size(), c.sellers);
        Vec2 counter = play.silo().gatheringPoint->position();
        for (std::size_t i = 0; i < c.sellers; ++i) {
            SCOPED_TRACE(i);
            Vec2 at = play.seller(i).node()->position();
            // Positions are in canvas units and are converted first; a positive difference means
            // left of the counter.
            EXPECT_NEAR((counter.x - at.x) / kCanvasUnitsPerSceneUnit, 0.3 * static_cast<double>(i), 1e-4);
            EXPECT_FLOAT_EQ(at.y, counter.y);
        }
    }
}

// The second tap comes after the seller is back, so it starts a new trip of its own, yet the step
// must not be reported again.
TEST(SiloTest, TheFirstTapOnTheSiloCompletesItsGuidedStep) {
    SiloGame play;
    play.Start(0.0);
    ASSERT_TRUE(play.game.Shows("Tutorial_4"));
    ASSERT_TRUE(play.game.Tap("SiloBuilding"));
    EXPECT_TRUE(GameManager::IsDoneTutorial(4));
    EXPECT_FALSE(play.game.Shows("Tutorial_4"));
    play.RunToRest();
    ASSERT_TRUE(play.game.Tap("SiloBuilding"));
    std::vector<AnalyticsEvent> steps = play.game.Events("tutorial");
    ASSERT_EQ(steps.size(), 1u) << "reported once";
    EXPECT_EQ(GameHarness::Parameter(steps.front(), "action_name"), "Step4");
}

// The two cases differ only in the stored price setting. Both sell a load and end above 120 fruit,
// so the setting alone accounts for the hint.
TEST(SiloTest, SalesRaiseTheHireHintOnlyWhenFairiesArePricedInFruit) {
    struct Case {
        const char* fairyButton;
        bool hint;
    };
    const Case cases[] = {{"Fruits", true}, {"Crystals", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fairyButton);
        SiloGame play;
        play.game.store.SetString("fairyButton", c.fairyButton);
        // No crystals, so that the hub's own crystal rule shows nothing.
        play.Start(30.0, [](Database& database) {
            database.diamond = 0;
            KitchenData branch;
            branch.floor = 0;
            database.restaurant[0].kitchen.push_back(branch);
        });
        Node& hint = play.game.Find("Tutorial_5");
        // The hint has to be hidden before the sale, or its appearance afterwards would prove
        // nothing.
        ASSERT_FALSE(hint.activeInHierarchy());
        ASSERT_TRUE(play.game.Tap("SiloBuilding"));
        play.RunToRest();
        ASSERT_GT(play.Fruit(), 120.0) << "a load was sold";
        EXPECT_EQ(hint.activeInHierarchy(), c.hint);
    }
}

TEST(SiloTest, AManagedSiloKeepsSellingByItself) {
    SiloGame play;
    play.Start(1000.0, [](Database& database) { database.restaurant[0].profile.push_back(SiloFairy()); });
    ASSERT_TRUE(play.silo().managerController->hasManager);
    EXPECT_FALSE(play.seller(0).isIdle) << "sent at once, without a tap";
    double fruit = play.Fruit();
    // A trip: two walks and a second each of loading and selling a full load of 60.
    double trip = 2.0 * play.WalkSeconds() + 2.0;
    int sales = 0;
    double last = fruit;
    // Sales come near the end of a trip, so 3.5 trips contain three of them. Half a trip is one
    // walk and one second, which puts the last frame at the end of the fourth loading; the pile
    // check expects that load not to have left yet, so a longer run would not fit it.
    for (int frame = 0; frame < static_cast<int>(3.5 * trip * 60.0); ++frame) {
        play.game.Frame();
        if (play.Fruit() != last) {
            ++sales;
            last = play.Fruit();
        }
        // Holds on every frame, so a managed seller has to leave again without resting between
        // trips.
        ASSERT_FALSE(play.seller(0).isIdle);
    }
    EXPECT_EQ(sales, 3);
    EXPECT_EQ(play.Fruit() - fruit, (1000.0 - play.Pile()) * SiloGame::Boost());
    // Three full loads of 60 leave 820.
    EXPECT_EQ(play.Pile(), 1000.0 - 3.0 * 60.0);
}

// The first tap meets the seller at rest, the second half a second into a trip. The pile is empty,
// so walking there counts as working even with nothing to fetch.
TEST(SiloTest, ATapOnASellerReportsWhetherItWasWorking) {
    SiloGame play;
    play.Start(0.0);
    ASSERT_TRUE(play.game.Tap("Seller/Weasel"));
    ASSERT_TRUE(play.game.Tap("SiloBuilding"));
    play.game.Run(0.5);
    ASSERT_TRUE(play.game.Tap("Seller/Weasel"));
    std::vector<AnalyticsEvent> taps = play.game.Events("ClickAnimal");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(GameHarness::Parameter(taps[0], "Animal"), "ClickWeasel");
    EXPECT_EQ(GameHarness::Parameter(taps[0], "AnimalState"), "notActive");
    EXPECT_EQ(GameHarness::Parameter(taps[1], "AnimalState"), "active");
}

}  // namespace
