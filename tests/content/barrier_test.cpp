/*
 * Plays the whole game on a seeded save and checks the barrier above the topmost branch: the
 * sleeping sloth, or every few branches the clouds. A World describes the save, and a Session
 * writes it, starts the game and offers helpers that scroll to the barrier, tap it and name the
 * face it shows. Tests then let play time run or move the wall clock, and compare labels,
 * balances, reported events and the saved barrier data. Much of that is read through the game's
 * singletons, so a game has to be started before prices, balances or barrier data are asked for.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/Layout.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"
#include "world/BarrierController.h"

namespace {

// Names handed to the harness, either a bare node name or a path of node names joined by slashes.
constexpr const char* kWake = "UnlockCashButton";
constexpr const char* kWakeWithCrystals = "UnlockButtonDiamond";
constexpr const char* kStart = "Barrier/BarrierDisable/LockedContent/UnlockButtonImage";
constexpr const char* kSkip = "Barrier/BarrierDisable/ProcessContent/UnlockBarrierWithDiamond";
constexpr const char* kFree = "Barrier/BarrierDisable/ProcessContent/GetItFreeButton";
constexpr const char* kFreeLabel = "Barrier/BarrierDisable/ProcessContent/GetItFreeButton/Label";
constexpr const char* kRemaining = "Barrier/BarrierDisable/ProcessContent/RemainingText";
constexpr const char* kCleared = "Barrier/BarrierDisable/ClearedContent/Unlocked";
constexpr const char* kYes = "ConfirmPopup/Panel/YesButton";
constexpr const char* kNo = "ConfirmPopup/Panel/NoButton";
// The key the free button leaves in the store when it is pressed; the tests look for it there to
// see that the cool-down was recorded.
constexpr const char* kFreeCooldownKey = "GetItFreeBarrier";
// Longer than the whole waking sequence, yawn and leave.
constexpr double kWakeSeconds = BarrierController::kWakeUpSeconds + BarrierController::kDisappearSeconds + 0.2;
// Enough fruit that price plays no part in tests about something else. At 1e15 a double still
// resolves fractions of a fruit, so subtracting a price stays visible. The test near the top of
// the tree asks for 1e30 instead.
constexpr double kPlenty = 1e15;

// Numbers the branches on from those already in the list, so that a branch's floor equals its
// index: on an empty list a count of 3 gives floors 0, 1 and 2. The size has to be read before the
// push. A count of 0 adds nothing.
void AddBranches(Database& database, int count) {
    auto& kitchen = database.restaurant[0].kitchen;
    for (int i = 0; i < count; ++i) {
        KitchenData branch;
        branch.floor = static_cast<int>(kitchen.size());
        kitchen.push_back(branch);
    }
}

// Builds a manager who is already assigned to a post. The floor is passed for a kitchen post; the
// others leave it at 0.
ManagerProfile Fairy(Location location, int floor = 0) {
    ManagerProfile profile;
    profile.assign = true;
    profile.location = location;
    profile.kitchenFloor = floor;
    return profile;
}

// A world of that many branches whose barrier is in that state; past the guided first steps'
// pages, which would cover the tree.
struct World {
    // The tests fill this struct with designated initializers, which the language wants in
    // declaration order. Moving a field therefore breaks the tests that name it together with its
    // neighbours.
    int branches = 0;
    double cash = kPlenty;
    int diamonds = 20;
    BarrierState state = BarrierState::Locked;
    // Seconds left of a running clearing; the tests set it together with BarrierState::Process.
    int unlockRemaining = 0;
    // The next cloud barrier; when 0, the first multiple of barrierStep from branches on (above 0).
    int nextBarrierFloor = 0;
    // Guided steps already completed. Tests that watch the first step pass an empty list, so that
    // step 1 is still open.
    std::vector<int> stepsDone = {1};
    // Income per second while idle. At 0 the barrier offers no crystal button, so tests of that
    // button must set it or have it computed.
    double idleCash = 0.0;
    std::vector<ManagerProfile> fairies;
};

// One session of the game on such a world, with the helpers that read and tap its barrier.
struct Session {
    GameHarness game;
    // Badges in the order the barrier handed them on. The list is not emptied by a restart, so a
    // badge given twice would show up twice.
    std::vector<Badge> badges;

    // tune changes the shipped tuning before the game starts.
    explicit Session(const World& world, const std::function<void(Configuration&)>& tune = {}) {
        if (tune) {
            tune(game.configuration);
        }
        // Read after the tuning, so that a changed step also reaches the default barrier floor
        // below.
        int step = game.configuration.kitchen.barrierStep;
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([&](Database& database) {
            AddBranches(database, world.branches);
            database.cash = world.cash;
            database.diamond = world.diamonds;
            database.tutorialCompleted = world.stepsDone;
            Restaurant& current = database.restaurant[0];
            current.idleCash = world.idleCash;
            current.profile = world.fairies;
            current.barrier.state = world.state;
            current.barrier.unlockRemaining = world.unlockRemaining;
            // Rounds the branch count up to a multiple of the step. With a step of 5, 6 branches
            // give (6 + 4) / 5 * 5 = 10, while 5 branches give 5, so their clouds stand at once.
            // No branches would give 0, which the maximum lifts to 5.
            current.barrier.nextBarrierFloor =
                world.nextBarrierFloor != 0 ? world.nextBarrierFloor
                                            : std::max(step, (world.branches + step - 1) / step * step);
        });
        Start();
    }

    // Starts the saved game and listens for the badges the barrier hands on.
    void Start() {
        game.StartGame();
        // The controller is found in the running scene, so this can only follow the start, and a
        // restart has to hook it up again. The callback holds this Session's address, so a Session
        // must stay where it was built.
        barrier().unlockBadge = [this](Badge badge) { badges.push_back(badge); };
    }
    // Quits, lets the wall clock run on while the game is closed, and starts again.
    void RestartAfter(double seconds) {
        // The quit comes before the clock moves, so that the jump counts as time away and not as
        // play. Negative seconds stand for a clock set back.
        game.Restart();
        game.clock.Set(game.clock.UnixTime() + seconds);
        Start();
    }

    // Looked up afresh on each call, so no reference from before a restart is kept.
    BarrierController& barrier() { return *game.Find("BarrierController").GetComponent<BarrierController>(); }
    // The live barrier record, not a copy: tests also write through it, for example to put the
    // remaining time back just before a tap.
    BarrierData& data() { return GameManager::Instance().World().barrier; }
    int Branches() { return GameManager::Instance().BranchCount(); }
    double Fruit() { return GameManager::Instance().database->cash; }
    int Crystals() { return GameManager::Instance().GetDiamond(); }
    // Refers to the text held by the node, which changes as the game runs. Copy it to compare it
    // with a later reading.
    const std::string& TextOf(const std::string& name) { return game.TextOf(name).text; }

    // Scrolls the tree so that the barrier stands in the middle of the view, as a player would.
    void ShowBarrier() {
        // One frame runs before the measuring and one after the scrolling, so that the sizes are
        // current and the new position is in place for a tap. These frames are play time: a
        // running countdown may tick during them.
        game.Frame();
        Node& view = game.Find("TreeScroll");
        // The scroll position is the share of the travel, which is the content's height beyond the
        // view. With content of 3000, a view of 1000 and the barrier's middle at 1700, it is (1700
        // - 500) / 2000 = 0.6. Content that fits the view has no travel, and the check avoids
        // dividing by it. Near either end the clamp leaves the barrier off the middle.
        float travel = game.Find("TreeContent").size().y - view.size().y;
        float middle = game.Find("TreeTop").localPosition().y + Layout::kBranchHeight * 0.5f;
        float position = travel > 0.0f ? (middle - view.size().y * 0.5f) / travel : 0.0f;
        view.GetComponent<ScrollArea>()->verticalNormalizedPosition = std::clamp(position, 0.0f, 1.0f);
        game.Frame();
    }
    // A finger on a part of the barrier, once it is in view.
    bool Press(const std::string& name) {
        ShowBarrier();
        return game.Tap(name);
    }
    // Wakes the sloth with fruit and waits until it has left.
    void Wake() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes
        // on and fails at its own next check. The macro also requires the helper to return void.
        ASSERT_TRUE(Press(kWake));
        game.Run(kWakeSeconds);
    }
    std::string SlothAnimation() { return game.Find("Sloth").GetComponent<Animator>()->animationName(); }
    // Names the face the barrier shows: "sloth", "locked", "process", "cleared" or "nothing".
    std::string Face() {
        // Each call also checks the rules below, so a test that merely asks for the face fails
        // when both faces show or the rain does not match.
        bool sloth = game.Shows("BarrierEnabled");
        bool clouds = game.Shows("BarrierDisable");
        EXPECT_FALSE(sloth && clouds) << "one face at a time";
        EXPECT_EQ(game.Shows("Rain"), clouds) << "it rains exactly under the clouds";
        if (sloth) {
            return "sloth";
        }
        if (!clouds) {
            return "nothing";
        }
        if (game.Shows("LockedContent")) {
            return "locked";
        }
        if (game.Shows("ProcessContent")) {
            return "process";
        }
        // Clouds without content get a name no test expects, so the failed comparison says what
        // was on screen.
        return game.Shows(kCleared) ? "cleared" : "empty clouds";
    }
    // Counts the reported purchases of one item, which tells one payment from two independently of
    // the balance.
    int Spends(const std::string& item) {
        int count = 0;
        for (const AnalyticsEvent& event : game.Events("spend_virtual_currency")) {
            count += GameHarness::Parameter(event, "item_name") == item ? 1 : 0;
        }
        return count;
    }
};

// The fruit price of the branch at that index, counted from 0: with n branches standing, Price(n)
// is what the next one costs. The overload that also takes the idle income gives crystals instead.
double Price(int floor) { return GameProcess::Instance().GetFloorPrice(floor); }

// Uses the bare harness instead of a Session, because nothing may be seeded here: a Session would
// mark the first guided step as done and fill the purse.
TEST(BarrierTest, ANewGameShowsTheSlothWithTheFirstBranchPriceAndNoCrystalButton) {
    GameHarness game;
    game.StartGame();
    EXPECT_TRUE(game.Shows("BarrierEnabled/Sloth"));
    EXPECT_FALSE(game.Shows("BarrierDisable"));
    EXPECT_FALSE(game.Shows("Rain"));
    EXPECT_EQ(game.TextOf("KitchenPriceCashText").text, GameUtilities::Currencies::Convert(Price(0)));
    EXPECT_EQ(game.TextOf("KitchenTitleText").text, "Wake Up");
    EXPECT_FALSE(game.Shows(kWakeWithCrystals)) << "no idle income yet";
    EXPECT_TRUE(game.Shows("Tutorial_1"));
    EXPECT_EQ(game.Find("Sloth").GetComponent<Animator>()->animationName(), "sleep");
}

// Follows one wake through its stages. Payment and the guided step happen at the press, the branch
// arrives only when the sloth has gone, and a press in between changes nothing.
TEST(BarrierTest, TheFirstWakeCompletesStepOneAtThePressAndPaysOnceForOneBranch) {
    Session s({.cash = 1000.0, .stepsDone = {}});
    ASSERT_TRUE(s.game.Shows("Tutorial_1"));
    // Drops the sounds of the start, so that a yawn found below comes from this press.
    s.game.audio->shots.clear();

    ASSERT_TRUE(s.Press(kWake));
    EXPECT_TRUE(GameManager::IsDoneTutorial(1)) << "done at the press, not when the sloth has gone";
    EXPECT_FALSE(s.game.Shows("Tutorial_1"));
    ASSERT_EQ(s.game.Events("tutorial").size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(s.game.Events("tutorial").back(), "action_name"), "Step1");
    EXPECT_EQ(s.Fruit(), 1000.0 - Price(0)) << "paid at the press";
    EXPECT_EQ(s.Branches(), 0);
    EXPECT_EQ(s.SlothAnimation(), "wake_up");
    EXPECT_EQ(s.game.ImageOf(kWake).sprite, "ui/button_green_pressed");
    std::vector<std::string> heard = s.game.audio->Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Yawning"), heard.end());

    // Pressed again in the middle of the waking. The tap reaches the button, but the barrier must
    // not charge or queue a second branch; the counts after the sequence prove it.
    EXPECT_TRUE(s.game.Tap(kWake)) << "the button still takes the press";
    // The sequence is walked through in its two parts, so that the change from one animation to
    // the next can be seen at the boundary.
    s.game.Run(BarrierController::kWakeUpSeconds);
    EXPECT_EQ(s.SlothAnimation(), "disappear");
    s.game.Run(BarrierController::kDisappearSeconds);
    EXPECT_EQ(s.SlothAnimation(), "idle");
    EXPECT_EQ(s.Branches(), 1) << "the second press while the sloth left was ignored";
    EXPECT_EQ(s.Fruit(), 1000.0 - Price(0));
    EXPECT_EQ(s.Spends("wake_sloth"), 1);
    EXPECT_EQ(s.TextOf("KitchenPriceCashText"), GameUtilities::Currencies::Convert(Price(1)));
    EXPECT_EQ(s.game.ImageOf(kWake).sprite, "ui/button_green");

    // A further wake has to work once the first is over, which shows that the guard against double
    // presses is released again.
    s.Wake();
    EXPECT_EQ(s.Branches(), 2);
    EXPECT_EQ(s.game.Events("tutorial").size(), 1u) << "later wakes report no guided step";
}

// Grows the tree from nothing to ten branches and passes the clouds at five on the way. It covers
// the whole cycle of sloth, locked clouds, running countdown, cleared clouds and sloth again.
TEST(BarrierTest, EveryBarrierStepBranchesCloudsStandWithTheirOwnEntry) {
    // The first clouds clear in 3 s here; the second keep their shipped ten minutes.
    Session s({}, [](Configuration& tuning) { tuning.barrier[0].unlockDuration = 3; });
    int step = s.game.configuration.kitchen.barrierStep;
    // The fixed numbers below, such as Price(5) and the next barrier at 10, hold only for a step
    // of five.
    ASSERT_EQ(step, 5);
    for (int count = 1; count <= step; ++count) {
        SCOPED_TRACE(count);
        ASSERT_EQ(s.Face(), "sloth");
        s.Wake();
        ASSERT_EQ(s.Branches(), count);
    }
    EXPECT_EQ(s.Face(), "locked");
    // Starting a clearing costs half of what the next branch will cost, here half of Price(5). The
    // branch itself must still be bought afterwards.
    EXPECT_EQ(s.TextOf("BarrierPriceText"), GameUtilities::Currencies::Convert(Price(5) / 2.0));
    EXPECT_EQ(s.TextOf("ProcessTimeText"), "3s");

    // The fifth branch asks for a rating first; the player answers it before the clouds.
    ASSERT_TRUE(s.game.Tap("RateUsPopup/Panel/LaterButton"));
    double before = s.Fruit();
    ASSERT_TRUE(s.Press(kStart));
    EXPECT_EQ(s.Fruit(), before - Price(5) / 2.0);
    EXPECT_EQ(s.Face(), "process");
    EXPECT_EQ(s.TextOf("ReduceTimeText"), "-30s");
    // Three seconds of countdown and some slack.
    s.game.Run(4.0);
    EXPECT_EQ(s.Face(), "cleared");
    EXPECT_EQ(s.Branches(), 5) << "clearing adds no branch";
    // The next barrier moves on when the clearing completes, before the player taps the cleared
    // clouds.
    EXPECT_EQ(s.data().nextBarrierFloor, 10);
    EXPECT_EQ(s.badges, std::vector<Badge>{BarrierController::kSlothBadge});

    ASSERT_TRUE(s.Press(kCleared));
    EXPECT_EQ(s.Face(), "sloth");
    // Locked does not by itself mean clouds. With 5 branches and the next barrier at 10 it shows
    // the sloth; the same state at 10 branches shows the locked clouds.
    EXPECT_EQ(s.data().state, BarrierState::Locked);
    EXPECT_EQ(s.TextOf("KitchenPriceCashText"), GameUtilities::Currencies::Convert(Price(5)));
    EXPECT_EQ(s.game.Events("ClearCloudSuccessButton").size(), 1u);
    for (int count = step + 1; count <= 2 * step; ++count) {
        SCOPED_TRACE(count);
        ASSERT_EQ(s.Face(), "sloth");
        s.Wake();
    }
    EXPECT_EQ(s.Face(), "locked");
    EXPECT_EQ(s.TextOf("ProcessTimeText"), "10m") << "the second entry";
    EXPECT_EQ(s.badges, (std::vector<Badge>{BarrierController::kSlothBadge, BarrierController::kCloudBadge}))
        << "the third branch and the cleared clouds, once each";
}

// Samples the countdown frame by frame and notes when each new text first appears. That gives both
// the order of the texts and the spacing of the ticks.
TEST(BarrierTest, TheCountdownShowsThreeTwoOneThenCompletesOnTheFourthTick) {
    Session s({.branches = 5}, [](Configuration& tuning) { tuning.barrier[0].unlockDuration = 3; });
    ASSERT_TRUE(s.Press(kStart));
    struct Seen {
        std::string text;
        float fill;
        int frame;
    };
    std::vector<Seen> seen;
    int done = -1;
    // Five seconds at 60 frames each is the limit, so a countdown that never ends fails the test
    // instead of hanging it. The label is read before each frame is played, so frame 0 shows the
    // state right after the press.
    for (int frame = 0; frame < 60 * 5 && done < 0; ++frame) {
        const std::string& text = s.TextOf(kRemaining);
        // Only a change of text adds an entry, with the fill bar and frame of that moment. The
        // text is copied, since the label itself goes on changing.
        if (seen.empty() || seen.back().text != text) {
            seen.push_back({text, s.game.ImageOf("ProcessFillBar").fillAmount, frame});
        }
        if (s.data().state == BarrierState::Unlocked) {
            done = frame;
        }
        s.game.Frame();
    }
    // Exactly three entries also means that no zero is ever shown: the tick that finds nothing
    // left completes the clearing instead.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "3s");
    EXPECT_EQ(seen[1].text, "2s");
    EXPECT_EQ(seen[2].text, "1s");
    // The bar shows the remaining time over the full duration, 3/3, 2/3 and 1/3 for a clearing of
    // three seconds.
    EXPECT_FLOAT_EQ(seen[0].fill, 1.0f);
    EXPECT_FLOAT_EQ(seen[1].fill, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(seen[2].fill, 1.0f / 3.0f);
    EXPECT_NEAR(seen[1].frame - seen[0].frame, 60, 1) << "a tick a second of play";
    EXPECT_NEAR(seen[2].frame - seen[1].frame, 60, 1);
    EXPECT_NEAR(done - seen[2].frame, 60, 1) << "the tick that finds nothing left completes it";
}

// The branch count picks the tuning entry: 5 branches stand at the first clouds, 10 at the second.
// So 20 and 30 seconds are used up by the first entry's 30, and 500 less the second's 120 leaves
// 380.
TEST(BarrierTest, GetItFreeTakesItsTimeOffAndCompletesWhenItTakesMoreThanIsLeft) {
    struct Case {
        const char* name;
        int branches;
        int remaining;   // when the press comes
        int left;        // after it; 0: the clouds are gone
    };
    // Shipped entries: the first takes 30 s off, the second 120 s.
    const Case cases[] = {
        {"less left than it takes", 5, 20, 0},
        {"exactly what it takes", 5, 30, 0},
        {"more left", 10, 500, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s({.branches = c.branches, .state = BarrierState::Process, .unlockRemaining = c.remaining,
                   .nextBarrierFloor = c.branches});
        // Scrolling plays frames, and a tick in them would take a second off. The time is
        // therefore written after the scrolling, and the button is tapped directly instead of
        // through Press, which would scroll again.
        s.ShowBarrier();
        s.data().unlockRemaining = c.remaining;
        ASSERT_TRUE(s.game.Tap(kFree));
        if (c.left == 0) {
            EXPECT_EQ(s.data().state, BarrierState::Unlocked);
            EXPECT_EQ(s.Face(), "cleared") << "at once";
        } else {
            EXPECT_EQ(s.data().state, BarrierState::Process);
            EXPECT_EQ(s.data().unlockRemaining, c.left);
            EXPECT_EQ(s.TextOf(kRemaining), GameUtilities::DateTime::Convert(c.left));
            // The button still accepts the tap during its cool-down; only the effect is withheld.
            // The single ads_impress event checked below shows that this second press reports
            // nothing either.
            ASSERT_TRUE(s.game.Tap(kFree));
            EXPECT_EQ(s.data().unlockRemaining, c.left) << "a press during the cool-down takes nothing off";
        }
        EXPECT_EQ(s.TextOf(kFreeLabel), "10m") << "the button counts down its cool-down";
        EXPECT_TRUE(s.game.store.HasKey(kFreeCooldownKey));
        ASSERT_EQ(s.game.Events("ads_impress").size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(s.game.Events("ads_impress").back(), "status_game_Ad_position"),
                  "ReduceBarrierProcess");
    }
}

// The price is the remaining share of the full price, rounded up. Of 3600 seconds for 50 crystals,
// 1800 cost exactly 25, 1801 come to 25.01 and cost 26, and a single second still costs 1.
TEST(BarrierTest, TheSkipPriceRoundsUpAndIsTakenOnlyOnYes) {
    struct Case {
        int remaining;
        int price;
    };
    // A full clearing of an hour is skipped for 50 crystals.
    const Case cases[] = {{1, 1}, {1800, 25}, {1801, 26}, {3600, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        Session s({.branches = 5, .diamonds = 60, .state = BarrierState::Process, .unlockRemaining = c.remaining,
                   .nextBarrierFloor = 5},
                  [](Configuration& tuning) { tuning.barrier[0] = {3600, 50, 30}; });
        s.game.Frame();
        // The countdown has shown the time and price as they were before its first tick.
        EXPECT_EQ(s.TextOf("DiamondText"), std::to_string(c.price));
        // Undoes the first tick. Without it 1801 seconds would have become 1800, and the popup
        // would ask for 25 crystals instead of 26.
        s.data().unlockRemaining = c.remaining;

        ASSERT_TRUE(s.Press(kSkip));
        EXPECT_EQ(s.TextOf("ConfirmPopup/Panel/Confirm"),
                  "Do You Want To Remove Barrier For " + std::to_string(c.price) + " Honey Crystals?");
        ASSERT_TRUE(s.game.Tap(kNo));
        EXPECT_EQ(s.Crystals(), 60) << "declined";
        EXPECT_EQ(s.data().state, BarrierState::Process);

        // Set again, since play went on while the question was open and the second offer has to
        // carry the same price.
        s.data().unlockRemaining = c.remaining;
        ASSERT_TRUE(s.Press(kSkip));
        ASSERT_TRUE(s.game.Tap(kYes));
        EXPECT_EQ(s.Crystals(), 60 - c.price);
        EXPECT_EQ(s.Face(), "cleared");
        EXPECT_EQ(s.Spends("clear_clouds"), 1);
        // Leaves time for two more ticks. A countdown still running would complete again and push
        // the next barrier beyond 10.
        s.game.Run(2.0);
        EXPECT_EQ(s.data().nextBarrierFloor, 10) << "completed once, the countdown stopped";
    }
}

TEST(BarrierTest, AClearingRunsOnByTheWallClockWhileTheGameIsClosedOrInTheBackground) {
    struct Case {
        const char* name;
        bool restart;       // closed and started again; else sent to the background and back
        double away;
        bool completes;
    };
    const Case cases[] = {
        {"closed for a while", true, 25.0, false},
        {"closed for longer than is left", true, 500.0, true},
        {"clock set back while closed", true, -300.0, false},
        {"in the background for a while", false, 25.0, false},
        {"in the background for longer than is left", false, 500.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s({.branches = 5});
        ASSERT_TRUE(s.Press(kStart));
        s.game.Run(10.0);
        int left = s.data().unlockRemaining;
        // Guards the cases themselves: after 25 seconds away a good part of the clearing must
        // still be left, or the unfinished cases would prove nothing.
        ASSERT_GT(left, 40);
        // Time away comes off the remaining seconds but never below zero, and a clock set back
        // counts as no time away. With 50 left, 25 away leaves 25, 500 leaves 0 and -300 leaves
        // 50.
        int expected = std::max(0, left - static_cast<int>(std::max(0.0, c.away)));
        if (c.restart) {
            s.RestartAfter(c.away);
        } else {
            // The clock jumps between the two calls, so the game can learn of the absence only by
            // comparing times on its return.
            s.game.scenes().Pause(true);
            s.game.clock.Set(s.game.clock.UnixTime() + c.away);
            s.game.scenes().Pause(false);
        }
        if (c.completes) {
            // On the first tick after the return: at once after a start, within a second after a pause.
            s.game.Run(c.restart ? GameHarness::kFrame : 1.0);
            EXPECT_EQ(s.data().state, BarrierState::Unlocked);
            EXPECT_EQ(s.Face(), "cleared");
        } else {
            EXPECT_EQ(s.data().state, BarrierState::Process);
            // One second of tolerance, because a tick may already have run after the return.
            EXPECT_NEAR(s.data().unlockRemaining, expected, 1);
            EXPECT_EQ(s.Face(), "process");
            s.game.Frame();
            EXPECT_EQ(s.data().nextBarrierFloor, 5) << "the clouds still stand";
        }
    }
}

// Seeds what a finished clearing leaves behind: the state is Unlocked and the next barrier already
// stands at 10, although the tree has 5 branches. A restart must neither skip the tap nor clear a
// second time.
TEST(BarrierTest, TheClearedBarrierWaitsForItsTapAcrossARestart) {
    Session s({.branches = 5, .state = BarrierState::Unlocked, .nextBarrierFloor = 10});
    EXPECT_EQ(s.Face(), "cleared");
    s.RestartAfter(60.0);
    EXPECT_EQ(s.Face(), "cleared");
    ASSERT_TRUE(s.Press(kCleared));
    EXPECT_EQ(s.Face(), "sloth");
}

TEST(BarrierTest, AtTheTopOfTheTreeNoBarrierIsShown) {
    {
        // The next barrier is put at 35, so no clouds are due at 30 and it is the full tree alone
        // that leaves the place empty.
        Session top({.branches = 30, .nextBarrierFloor = 35});
        ASSERT_EQ(top.game.configuration.kitchen.maxFloor, 30);
        EXPECT_EQ(top.Face(), "nothing");
    }
    Session below({.branches = 29, .cash = 1e30});
    EXPECT_EQ(below.Face(), "sloth") << "past the last clouds, before the top";
    below.Wake();
    EXPECT_EQ(below.Branches(), 30);
    // Here the default put the next barrier at 30, so clouds would be due at this count; the top
    // of the tree takes precedence over them.
    EXPECT_EQ(below.Face(), "nothing");
    // With no button on screen to tap, the controller is called directly to show that it refuses
    // by itself.
    below.barrier().UnlockKitchenWithCoin();
    below.game.Run(kWakeSeconds);
    EXPECT_EQ(below.Branches(), 30) << "the tree grows no further";
}

TEST(BarrierTest, TheCrystalPriceOfABranchFollowsTheIdleIncome) {
    struct Case {
        double idle;
        const char* price;   // empty: no crystal button
    };
    // Branch 2 costs 600 fruit, a crystal per minute of idle income, from 5 to 500 crystals.
    const Case cases[] = {{0.0, ""}, {0.01, "500"}, {1.0, "10"}, {60.0, "5"}};
    // At an income of 1.0 a second the 600 fruit take 10 minutes, hence 10 crystals. At 0.01 they
    // take 1000 minutes, cut to 500, and at 60.0 a sixth of a minute, raised to 5. Without income
    // there is no price and so no button.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        Session s({.branches = 1, .idleCash = c.idle});
        EXPECT_EQ(s.game.Shows(kWakeWithCrystals), *c.price != '\0');
        if (*c.price != '\0') {
            EXPECT_EQ(s.TextOf("KitchenPriceDiamondText"), c.price);
        }
    }

    // A chain that runs by itself earns while idle: the button comes with the new price.
    Session s({.branches = 1,
               .stepsDone = {},
               .fairies = {Fairy(Location::Elevator), Fairy(Location::Restaurant), Fairy(Location::Kitchen, 0)}});
    ASSERT_FALSE(s.game.Shows(kWakeWithCrystals));
    // The managers alone do not bring the button; the idle income must be computed first. No frame
    // is asked for between this call and the checks, so the computing itself has to refresh the
    // barrier.
    GameManager::Instance().IdleCashCompute();
    double idle = GameManager::Instance().World().idleCash;
    ASSERT_GT(idle, 0.0);
    EXPECT_TRUE(s.game.Shows(kWakeWithCrystals));
    int price = GameProcess::Instance().GetFloorPrice(1, idle);
    EXPECT_EQ(s.TextOf("KitchenPriceDiamondText"), std::to_string(price));

    ASSERT_TRUE(s.Press(kWakeWithCrystals));
    EXPECT_EQ(s.TextOf("ConfirmPopup/Panel/Confirm"),
              "Do You Want To Unlock Branch For " + std::to_string(price) + " Honey Crystals?");
    ASSERT_TRUE(s.game.Tap(kYes));
    EXPECT_EQ(s.Crystals(), 20 - price) << "paid at the answer";
    s.game.Run(kWakeSeconds);
    EXPECT_EQ(s.Branches(), 2);
    // Checked again after the branch has come, to show that its arrival does not charge a second
    // time.
    EXPECT_EQ(s.Crystals(), 20 - price);
    EXPECT_FALSE(GameManager::IsDoneTutorial(1)) << "the crystal path leaves the guided step alone";
    for (const AnalyticsEvent& event : s.game.Events("tutorial")) {
        EXPECT_NE(GameHarness::Parameter(event, "action_name"), "Step1");
    }
}

// Each row is short of what its button costs: 99 fruit for a first branch of 100, or 4 crystals
// where the least price of a branch is 5. Too little fruit also opens the boost popup, while too
// few crystals only bring the warning.
TEST(BarrierTest, TooLittleFruitOrCrystalsSpendsNothingWhateverTheButtonLooks) {
    struct Case {
        const char* name;
        World world;
        const char* button;
        const char* disabledLook;   // the picture the button wears; empty when it has no disabled look
        const char* warning;
        bool boostPopup;
    };
    const Case cases[] = {
        {"wake with fruit", {.cash = 99.0}, kWake, "ui/button_grey", "Not Enough Fruits", true},
        {"wake with crystals", {.branches = 1, .diamonds = 4, .idleCash = 1e9}, kWakeWithCrystals, "",
         "Not Enough Honey Crystals", false},
        {"start the clearing", {.branches = 5, .cash = 1000.0}, kStart, "ui/button_grey", "Not Enough Fruits", true},
        {"skip the clearing", {.branches = 5, .diamonds = 4, .state = BarrierState::Process,
                               .unlockRemaining = 60, .nextBarrierFloor = 5},
         kSkip, "", "Not Enough Honey Crystals", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.world);
        s.game.Run(0.1);
        if (*c.disabledLook != '\0') {
            EXPECT_EQ(s.game.ImageOf(c.button).sprite, c.disabledLook);
        }
        // A copy taken before the press. Only its state is compared later, as the remaining time
        // of a running clearing goes on falling.
        BarrierData before = s.data();
        double fruit = s.Fruit();
        int crystals = s.Crystals();
        s.game.audio->shots.clear();
        ASSERT_TRUE(s.Press(c.button)) << "a disabled look still takes the press";
        EXPECT_EQ(s.TextOf("WarningPopup/Warning"), c.warning);
        EXPECT_TRUE(s.game.Shows("WarningPopup"));
        EXPECT_EQ(s.game.Shows("BoostPopup"), c.boostPopup);
        EXPECT_FALSE(s.game.Shows("ConfirmPopup"));
        if (!c.boostPopup) {
            std::vector<std::string> heard = s.game.audio->Heard();
            EXPECT_NE(std::find(heard.begin(), heard.end(), "Notification"), heard.end());
        }
        // Waits as long as a real wake would take, so that a branch arriving unpaid would be seen.
        s.game.Run(kWakeSeconds);
        EXPECT_EQ(s.Fruit(), fruit);
        EXPECT_EQ(s.Crystals(), crystals);
        EXPECT_EQ(s.Branches(), c.world.branches);
        EXPECT_EQ(s.data().state, before.state);
        EXPECT_FALSE(s.data().wakePaid);
        EXPECT_EQ(s.Spends("wake_sloth") + s.Spends("clear_clouds"), 0);
    }
}

// What every purchase of the game does: it checks the total, then takes its price.
bool Buy(double price) {
    GameManager& hub = GameManager::Instance();
    if (hub.database->cash < price) {
        return false;
    }
    // SetCash takes the change, not the new balance, hence the minus sign.
    hub.SetCash(-price);
    return true;
}

// The wake costs 100 of the 150 fruit at the press. A purchase of 100 is then refused, one of 50
// brings the balance to 0, and the branch still arrives without a further charge. Payment on
// arrival would have allowed both and ended below zero.
TEST(BarrierTest, FruitSpentWhileTheSlothLeavesIsNeverSpentTwice) {
    Session s({.cash = 150.0});
    ASSERT_TRUE(s.Press(kWake));
    EXPECT_FALSE(Buy(100.0)) << "the wake's price is already gone";
    EXPECT_TRUE(Buy(50.0));
    s.game.Run(kWakeSeconds);
    EXPECT_EQ(s.Branches(), 1);
    EXPECT_EQ(s.Fruit(), 0.0) << "never below zero";
}

TEST(BarrierTest, AWakeInterruptedByAQuitOrAPauseBringsItsBranchPaidOnce) {
    struct Case {
        const char* name;
        bool crystals;
        bool pause;   // sent to the background for a minute; else quit and started again
    };
    const Case cases[] = {
        {"fruit, quit", false, false},
        {"crystals, quit", true, false},
        {"fruit, background", false, true},
        {"crystals, background", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s({.branches = 1, .cash = 10000.0, .idleCash = 2.0});
        // Uses the seeded income of 2.0 a second: 600 fruit take 5 minutes, so the price is 5
        // crystals and 15 of the 20 remain.
        int price = GameProcess::Instance().GetFloorPrice(1, 2.0);
        if (c.crystals) {
            ASSERT_TRUE(s.Press(kWakeWithCrystals));
            ASSERT_TRUE(s.game.Tap(kYes));
        } else {
            ASSERT_TRUE(s.Press(kWake));
        }
        double fruit = c.crystals ? 10000.0 : 10000.0 - Price(1);
        int crystals = c.crystals ? 20 - price : 20;
        s.game.Run(2.0);
        ASSERT_EQ(s.Branches(), 1) << "the sloth is still leaving";
        if (c.pause) {
            s.game.scenes().Pause(true);
            // These 60 seconds are run while paused and must not move the sequence on. It has had
            // 2 seconds before and gets 1 after, which is still too short for the sloth to leave.
            s.game.Run(60.0);
            s.game.scenes().Pause(false);
            s.game.Run(1.0);
            EXPECT_EQ(s.Branches(), 1) << "the sequence stood still in the background";
            s.game.Run(kWakeSeconds - 2.0);
        } else {
            s.RestartAfter(60.0);
            // A paid wake is not played again after a restart; its branch is there almost at once.
            s.game.Run(0.1);
        }
        EXPECT_EQ(s.Branches(), 2);
        // The saved mark of a wake that is paid but has not yet brought its branch. It has to be
        // gone once the branch stands, or the next start would add another one, which the second
        // restart below checks.
        EXPECT_FALSE(s.data().wakePaid);
        EXPECT_EQ(s.Fruit(), fruit);
        EXPECT_EQ(s.Crystals(), crystals);
        EXPECT_EQ(s.Face(), "sloth");
        EXPECT_EQ(s.TextOf("KitchenPriceCashText"), GameUtilities::Currencies::Convert(Price(2)));

        s.RestartAfter(1.0);
        EXPECT_EQ(s.Branches(), 2) << "the branch comes once";
        EXPECT_EQ(s.Fruit(), fruit);
    }
}

}  // namespace
