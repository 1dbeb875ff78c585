/*
 * Checks the daily free spin with its reminders, and the toucans that carry a basket leading to a
 * free spin. The tests fix the clock and seed a save with a number of branches before the scene
 * starts, because both features depend on the hour and on the height of the tree. Most toucan
 * tests then ask the controller for toucans directly instead of waiting for one, tap the basket in
 * flight and look at the offer, the wheel, the stored catch count and the analytics events.
 * Restart stands for the player's next run, with the store kept.
 */
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/Layout.h"
#include "economy/Database.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "shell/RemoteConfig.h"
#include "world/DailyFreeSpin.h"
#include "world/SpinWheelScreenController.h"
#include "world/ToucanController.h"
#include "world/ToucanHandler.h"

namespace {

// The Unix time at which a clock offset from UTC by `offset` seconds shows that local moment.
double LocalMoment(int y, unsigned m, unsigned d, int hour, int minute, int second, int offset) {
    using namespace std::chrono;
    // Whole days since 1970 times 86400, plus the time of day, minus the offset: 14:00 at offset
    // 3600 is 13:00 UTC.
    sys_days date = year{y} / month{m} / day{d};
    return static_cast<double>(date.time_since_epoch().count()) * 86400.0 + hour * 3600 + minute * 60 + second -
           offset;
}

// The reverse of LocalMoment, to the minute: adds the offset, splits off the day and drops the
// seconds.
std::string LocalText(std::int64_t unixTime, int offset) {
    using namespace std::chrono;
    sys_seconds local{seconds{unixTime + offset}};
    // Rounds down to midnight, so the rest is the time of day: 775 minutes print as 12:55.
    sys_days date = floor<days>(local);
    year_month_day ymd{date};
    // The type is spelled out in full because the variable being declared already hides the short
    // name minutes in its own initialiser.
    auto minutes = duration_cast<std::chrono::minutes>(local - date).count();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    return text;
}

void AddBranches(Database& database, int count) {
    auto& kitchen = database.restaurant[0].kitchen;
    for (int i = 0; i < count; ++i) {
        KitchenData branch;
        branch.level = 1;
        // Taken before the push, so floors go on from what the kitchen holds: three branches in an
        // empty one get 0, 1 and 2.
        branch.floor = static_cast<int>(kitchen.size());
        kitchen.push_back(branch);
    }
}

// Puts the switch into the store, where the scene finds it when it starts; a test that leaves this
// out runs with the daily spin off.
void SwitchOn(GameHarness& game) {
    game.store.SetString(RemoteConfigValues::kDailySpinAB.localKey, RemoteConfigValues::kDailySpinOn);
}

// Asks for the instance at each call, so a check after a restart does not go through a reference
// taken before it.
SpinWheelScreenController& Wheel() { return SpinWheelScreenController::Instance(); }

// Needs the playing scene to be loaded, as the search result is dereferenced at once.
ToucanController& Toucans(GameHarness& game) { return *game.scene().FindObjectOfType<ToucanController>(); }

// Starts the game with the reminders it schedules recorded: the hook is set once the scene is
// built and before it starts, as the scene builder sets it.
void StartRecording(GameHarness& game, std::vector<std::int64_t>& reminders) {
    game.scenes().LoadScene("Game");
    game.Frame();
    // The hook holds a reference to the caller's vector, which must therefore live as long as
    // frames are run.
    DailyFreeSpin::Instance().scheduleReminder = [&reminders](std::int64_t at) { reminders.push_back(at); };
    game.Frame();
}

// A tree of that many branches at that moment.
void Seed(GameHarness& game, int branches, double at) {
    game.clock.Set(at);
    game.SeedSave([branches](Database& database) { AddBranches(database, branches); });
}

// Sends toucans until one carries a basket, the others taken away; nullptr when none does.
ToucanHandler* BasketToucan(GameHarness& game, int tries = 60) {
    // Whether a toucan has a basket varies, hence the many tries. A missing toucan ends the search
    // at once, so nullptr can mean either no toucan or no basket.
    for (int i = 0; i < tries; ++i) {
        ToucanHandler* toucan = Toucans(game).GenerateToucan();
        if (toucan == nullptr) {
            return nullptr;
        }
        if (toucan->HasBasket()) {
            return toucan;
        }
        toucan->node()->Destroy();
        // A frame passes before the next try so that the destroyed toucan is gone from the scene.
        game.Frame();
    }
    return nullptr;
}

// Lets the basket toucan fly on until nothing of the tree lies over its basket and taps it there.
bool TapTheBasket(GameHarness& game, ToucanHandler& toucan) {
    // The basket moves, so its centre is worked out anew on each frame, for at most 600 frames.
    // The hit test is asked first and the tap made only once it names the basket; a tap on
    // whatever covers it could set off something else.
    Node& basket = *toucan.basketButton->node();
    for (int frame = 0; frame < 60 * 10; ++frame) {
        game.Frame();
        Vec2 at = HitTester::CentreOf(basket);
        bool onScreen = at.x > 0.0f && at.x < Layout::kWidth;
        if (onScreen && HitTester::FindTapTarget(game.scene().root(), at).node == &basket) {
            return game.TapAt(at) == &basket;
        }
    }
    return false;
}

TEST(DailyFreeSpin, TheRemindersFallOnTheirCalendarDaysAt1255) {
    struct Case {
        const char* start;
        double at;
        int offset;
        std::vector<std::string> reminders;
    };
    // The first reminder falls on the start day if 12:55 is still to come, otherwise on the next
    // day. The others count from the start day itself: 3, 9, 18, 30 and 45 days on. From 28 March
    // that gives 31 March, 6, 15 and 27 April and 12 May, whether or not the first one slipped to
    // the 29th. The two cases also cross months of 31 and 30 days, with offsets on both sides of
    // UTC.
    const Case cases[] = {
        {"28 March after 12:55", LocalMoment(2026, 3, 28, 14, 0, 0, 3600), 3600,
         {"2026-03-29 12:55", "2026-03-31 12:55", "2026-04-06 12:55", "2026-04-15 12:55", "2026-04-27 12:55",
          "2026-05-12 12:55"}},
        {"the 25th of a 30-day month before 12:55", LocalMoment(2027, 4, 25, 10, 0, 0, -18000), -18000,
         {"2027-04-25 12:55", "2027-04-28 12:55", "2027-05-04 12:55", "2027-05-13 12:55", "2027-05-25 12:55",
          "2027-06-09 12:55"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        GameHarness game;
        // The same offset goes into the clock, the start moment and the text shown, so the dates
        // compared are local ones.
        game.clock.SetUtcOffset(c.offset);
        SwitchOn(game);
        Seed(game, 3, c.at);
        std::vector<std::int64_t> reminders;
        StartRecording(game, reminders);
        std::vector<std::string> shown;
        for (std::int64_t at : reminders) {
            shown.push_back(LocalText(at, c.offset));
        }
        EXPECT_EQ(shown, c.reminders);
        EXPECT_EQ(game.store.GetInt(DailyFreeSpin::kNotificationSetKey), 1);
    }
}

TEST(DailyFreeSpin, AFirstCheckAfterNoonGrantsNothingAndLaterStartsGrantOneSpinADay) {
    GameHarness game;
    SwitchOn(game);
    Seed(game, 3, LocalMoment(2027, 6, 10, 14, 0, 0, 0));
    std::vector<std::int64_t> reminders;
    StartRecording(game, reminders);
    EXPECT_EQ(reminders.size(), 6u);
    EXPECT_EQ(Wheel().spinCounter(), 0) << "the very first check grants no spin";
    EXPECT_FALSE(game.Shows("SpinWheelScreen"));

    struct Start {
        const char* when;
        double at;
        // The counter expected after this start alone: the spin granted at 15:00 is no longer in
        // it at 16:00.
        int spins;
    };
    const Start starts[] = {
        {"15:00 the same day", LocalMoment(2027, 6, 10, 15, 0, 0, 0), 1},
        {"16:00 the same day", LocalMoment(2027, 6, 10, 16, 0, 0, 0), 0},
        {"13:00 the next day", LocalMoment(2027, 6, 11, 13, 0, 0, 0), 1},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.when);
        game.clock.Set(start.at);
        game.Restart();
        // The same vector goes in again, so a series scheduled a second time would raise its size
        // above six.
        StartRecording(game, reminders);
        game.Run(1.0);
        EXPECT_EQ(Wheel().spinCounter(), start.spins);
        EXPECT_EQ(Wheel().IsOpen(), start.spins == 1);
        EXPECT_EQ(game.Shows("SpinWheelButton/FreeSpin"), start.spins == 1);
    }
    EXPECT_EQ(reminders.size(), 6u) << "the series is scheduled once";
}

TEST(DailyFreeSpin, ACheckHalfAMinuteBeforeNoonGrantsTheSpinAtNoon) {
    GameHarness game;
    SwitchOn(game);
    Seed(game, 3, LocalMoment(2027, 6, 10, 11, 59, 30, 0));
    game.StartGame();
    // From 11:59:30, 29 seconds stop just short of noon and the next second reaches it, with the
    // game running all the while.
    game.Run(29.0);
    EXPECT_EQ(Wheel().spinCounter(), 0);
    EXPECT_FALSE(game.Shows("SpinWheelScreen"));
    game.Run(1.0);
    EXPECT_EQ(Wheel().spinCounter(), 1);
    EXPECT_TRUE(game.Shows("SpinWheelScreen"));
}

TEST(DailyFreeSpin, SwitchedOffItNeitherRemindsNorGrants) {
    // One moment lies past noon, where a start could grant at once; the other lies 30 seconds
    // before it, so the 60 seconds run below cross noon.
    for (double at : {LocalMoment(2027, 6, 10, 14, 0, 0, 0), LocalMoment(2027, 6, 10, 11, 59, 30, 0)}) {
        SCOPED_TRACE(at);
        GameHarness game;
        // Marks the very first check as already done. Without this, a missing spin could be due to
        // that check, which grants none even when the feature is on.
        game.store.SetInt(DailyFreeSpin::kNotificationSetKey, 1);
        Seed(game, 3, at);
        std::vector<std::int64_t> reminders;
        StartRecording(game, reminders);
        game.Run(60.0);
        EXPECT_TRUE(reminders.empty());
        EXPECT_EQ(Wheel().spinCounter(), 0);
        EXPECT_FALSE(game.Shows("SpinWheelScreen"));
    }
}

TEST(DailyFreeSpin, TheThirdBranchBringsTheDailySpinAndTheToucans) {
    GameHarness game;
    SwitchOn(game);
    // With the first check marked as done and the hour past noon, the two branches are what holds
    // the spin back.
    game.store.SetInt(DailyFreeSpin::kNotificationSetKey, 1);
    Seed(game, 2, LocalMoment(2027, 6, 10, 15, 0, 0, 0));
    game.StartGame();
    Node& lane = game.Find("ToucanLayer");
    bool flew = false;
    for (int frame = 0; frame < 61 * 60; ++frame) {
        game.Frame();
        // Remembers a toucan seen on any frame, as it may have left the lane again by the end of
        // the loop.
        flew = flew || lane.childCount() > 0;
    }
    EXPECT_FALSE(flew) << "no toucan with two branches";
    EXPECT_EQ(Wheel().spinCounter(), 0);

    GameManager::Instance().UnlockKitchen();
    // Read before another frame runs: the unlocking itself must grant the spin.
    EXPECT_EQ(Wheel().spinCounter(), 1);
    for (int frame = 0; frame < 61 * 60 && !flew; ++frame) {
        game.Frame();
        flew = lane.childCount() > 0;
    }
    EXPECT_TRUE(flew) << "a toucan within a minute of the third branch";
}

TEST(Toucans, OneBasketToucanIsCaughtPerRun) {
    GameHarness game;
    Seed(game, 3, LocalMoment(2027, 6, 10, 10, 0, 0, 0));
    game.StartGame();
    ToucanHandler* toucan = BasketToucan(game);
    ASSERT_NE(toucan, nullptr);
    EXPECT_EQ(toucan->toucanAnim->animationName(), "flight_heavy");
    ASSERT_TRUE(TapTheBasket(game, *toucan));
    EXPECT_EQ(toucan->toucanAnim->animationName(), "flight_normal");
    EXPECT_FALSE(toucan->HasBasket()) << "the basket is caught once";
    ASSERT_EQ(game.Events("ClickToucan").size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(game.Events("ClickToucan")[0], "AnimalStateOnClick_Active"), "3");
    EXPECT_EQ(game.store.GetInt(ToucanController::kCatchToucanKey), 1);

    // Baskets come at random, so one toucan without a basket would prove little; forty in a row
    // show that the catch has stopped them for this run.
    for (int i = 0; i < 40; ++i) {
        ToucanHandler* later = Toucans(game).GenerateToucan();
        ASSERT_NE(later, nullptr);
        EXPECT_FALSE(later->HasBasket()) << "toucan " << i << " after the catch";
    }

    game.Restart();
    game.StartGame();
    EXPECT_NE(BasketToucan(game), nullptr) << "the next run brings baskets again";
}

TEST(Toucans, TheCatchNumberShowsOnTheOfferAndTheFifthEarnsToucanSpotter) {
    struct Case {
        int caughtBefore;
        const char* shown;
        bool instruction;
        bool badge;
    };
    // The number shown is the stored count plus one: 4 caught before gives "CATCH #5". The
    // instruction belongs to the first catch, and the badge to the fifth alone, so the case with 5
    // before checks that it is not given again.
    const Case cases[] = {{0, "CATCH #1", true, false}, {4, "CATCH #5", false, true}, {5, "CATCH #6", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caughtBefore);
        GameHarness game;
        game.store.SetInt(ToucanController::kCatchToucanKey, c.caughtBefore);
        Seed(game, 3, LocalMoment(2027, 6, 10, 10, 0, 0, 0));
        game.StartGame();
        std::vector<Badge> badges;
        // Set after the scene has started and before the catch, so the badge of this catch is
        // recorded.
        Toucans(game).unlockBadge = [&badges](Badge badge) { badges.push_back(badge); };
        ToucanHandler* toucan = BasketToucan(game);
        ASSERT_NE(toucan, nullptr);
        ASSERT_TRUE(TapTheBasket(game, *toucan));
        EXPECT_FALSE(game.Shows("FreeSpinScreen")) << "the offer waits a second";
        game.Run(1.1);
        ASSERT_TRUE(game.Shows("FreeSpinScreen"));
        EXPECT_EQ(game.TextOf("FreeSpinScreen/Panel/CatchNumber").text, c.shown);
        EXPECT_EQ(game.Shows("FreeSpinScreen/Panel/Instruction"), c.instruction);
        EXPECT_EQ(badges, c.badge ? std::vector<Badge>{Badge::ToucanSpotter} : std::vector<Badge>{});
    }
}

TEST(Toucans, TheOfferIsClaimedForAFreeSpinOrSkipped) {
    struct Case {
        const char* answer;
        std::function<bool(GameHarness&)> press;
        int spins;
        const char* event;
    };
    // Closing the screen and going back must count as a skip, down to the same event; claiming is
    // the one answer that adds a spin and opens the wheel.
    const Case cases[] = {
        {"claim", [](GameHarness& game) { return game.Tap("FreeSpinClaimButton"); }, 1, "Free_Spin_CTA_Claim_No_Ad"},
        {"skip", [](GameHarness& game) { return game.Tap("FreeSpinSkipButton"); }, 0, "Free_Spin_CTA_Skip"},
        {"close", [](GameHarness& game) { return game.Tap("FreeSpinScreen/Panel/CloseButton"); }, 0,
         "Free_Spin_CTA_Skip"},
        {"back", [](GameHarness& game) { return game.Back(); }, 0, "Free_Spin_CTA_Skip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        GameHarness game;
        Seed(game, 3, LocalMoment(2027, 6, 10, 10, 0, 0, 0));
        game.StartGame();
        ToucanHandler* toucan = BasketToucan(game);
        ASSERT_NE(toucan, nullptr);
        ASSERT_TRUE(TapTheBasket(game, *toucan));
        // Longer than the second the offer waits after the catch.
        game.Run(1.5);
        EXPECT_TRUE(game.Shows("FreeSpinClaimButton"));
        EXPECT_FALSE(game.Shows("FreeSpinVideoClaimButton"));
        ASSERT_TRUE(c.press(game));
        game.Run(1.0);
        EXPECT_FALSE(game.Shows("FreeSpinScreen"));
        EXPECT_EQ(Wheel().spinCounter(), c.spins);
        EXPECT_EQ(Wheel().IsOpen(), c.spins == 1);
        ASSERT_EQ(game.Events(c.event).size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(game.Events(c.event)[0], "item_name"), "3");
    }
}

TEST(Toucans, ATallerTreeSendsFasterToucans) {
    struct Case {
        int branches;
        float seconds;
    };
    // Each branch above the third cuts the crossing time by 5 %: for five branches 9 x 0.95 x 0.95
    // = 8.1225 seconds.
    for (const Case& c : {Case{3, 9.0f}, Case{5, 8.1225f}}) {
        SCOPED_TRACE(c.branches);
        GameHarness game;
        Seed(game, c.branches, LocalMoment(2027, 6, 10, 10, 0, 0, 0));
        game.StartGame();
        ToucanHandler* toucan = Toucans(game).GenerateToucan();
        ASSERT_NE(toucan, nullptr);
        EXPECT_FLOAT_EQ(toucan->toucanTime, c.seconds);
        Node* lane = &game.Find("ToucanLayer");
        // Counts the toucan just sent along with any others, so the last check asks for exactly
        // one fewer.
        std::size_t flying = lane->childCount();
        game.Run(c.seconds - 0.2);
        EXPECT_EQ(lane->childCount(), flying) << "still crossing";
        // The first run stops 0.2 seconds before the end of the crossing, and this one goes 0.2
        // seconds past it.
        game.Run(0.4);
        EXPECT_EQ(lane->childCount(), flying - 1) << "gone once across";
    }
}

}  // namespace
