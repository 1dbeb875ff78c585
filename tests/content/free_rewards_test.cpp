/*
 * Plays the free crystal offer and the flying coins in a full game with a clock set by hand, a
 * fake time service and scripted videos. A session starts such a game at a chosen local time, from
 * a seeded save or with a failing service if asked, and wraps what the player does: open the
 * popup, claim, watch a video, leave and come back. The offer is checked against the service's
 * answer at the start and on each return from the background, so tests move the clock, come back,
 * and only then read the offer. The coin tests use the same session but follow the fruit, the
 * sounds and the object pool.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/GameUtilities.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "rewards/CoinItemPool.h"
#include "rewards/ObjectPool.h"

namespace {

// The player's zone: one hour east of UTC, so that a local date and a UTC date can differ.
constexpr int kZone = 3600;
constexpr int kBonus = 5;
constexpr int kVideoLimit = 3;
constexpr int kCooldown = 14400;
// The amount is written out here, so this text has to change together with kBonus.
constexpr const char* kReceived = "Received 5 Honey Crystals";
constexpr const char* kOffline = "You're offline, try again when back online";

// A local wall time in the player's zone.
struct Local {
    // The date must be given; the time of day falls back to midnight.
    int year;
    unsigned month;
    unsigned day;
    int hour = 0;
    int minute = 0;
    int second = 0;

    double Unix() const {
        // The date becomes a count of days since 1970, which is turned into seconds before the
        // time of day is added. Taking off the zone makes it UTC: 01:00 local on 1 January 1970
        // gives 3600 - 3600 = 0.
        std::chrono::sys_days date = std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
        return static_cast<double>(date.time_since_epoch().count()) * 86400.0 + hour * 3600 + minute * 60 + second -
               kZone;
    }
};

// The stored time stamp of a moment in the player's zone.
std::string StampAt(const Local& moment) { return GameUtilities::DateTime::Now(ManualClock(moment.Unix(), kZone)); }

// A game in the player's zone whose time service tells the device's time unless `serve` says
// otherwise, started at a moment, with the offer tuned to 5 crystals and 3 videos per 4 hours.
struct Session {
    GameHarness game;

    explicit Session(const Local& start, const std::function<void(Database&)>& seed = {},
                     const std::function<void(FakeBackend&)>& serve = {}) {
        // Everything from here to the seeding must come before StartGame, as the game loads its
        // save and asks for the time while it starts.
        game.clock.SetUtcOffset(kZone);
        game.clock.Set(start.Unix());
        game.backend.time.clock = &game.clock;
        // Runs after the service has been given the device's clock, so that a case can replace
        // that answer or cut the connection.
        if (serve) {
            serve(game.backend);
        }
        game.configuration.freeCash = {kBonus, kVideoLimit, kCooldown};
        // Past the guided first steps, which would open over the header.
        game.store.SetInt("OnBoardingScreen", 1);
        if (seed) {
            game.SeedSave(seed);
        }
        game.StartGame();
        // Gives the answer to the check at start time to arrive, so a new session is already past
        // its first check.
        game.Run(0.1);
    }

    // A reference to the live data, so reading it again after a step shows the new state. Copy a
    // value that has to be compared later.
    FreeCoinData& Offer() { return DataManager::Instance().database.freeCashData; }
    int Crystals() { return GameManager::Instance().GetDiamond(); }
    double Fruit() { return DataManager::Instance().database.cash; }

    // The app goes to the background and comes back; the time service's answer has a frame to arrive.
    void ComeBack() {
        game.scenes().Pause(true);
        game.scenes().Pause(false);
        game.Run(0.1);
    }
    void ComeBackAt(const Local& moment) {
        // The clock moves before the return, because the return is what asks for the time.
        game.clock.Set(moment.Unix());
        ComeBack();
    }

    // A tap on the header's crystal counter, then the popup's entrance.
    void OpenPopup() {
        ASSERT_TRUE(game.Tap("HoneyCrystalsCounter"));
        game.Run(1.0);
        ASSERT_TRUE(game.Shows("FreeCrystalPopup"));
    }
    void ClaimFree() {
        // This starts with a tap on the header, so it suits a closed popup. To claim again while
        // the popup is open, tests tap the button directly.
        OpenPopup();
        ASSERT_TRUE(game.Tap("FreeClaimButton"));
    }
    // Lets a warning put itself away, so that it covers no button.
    void AwaitNoWarning() {
        // Waits for at most ten half seconds, so a warning that stays up cannot hang the test.
        for (int i = 0; i < 10 && game.Shows("WarningPopup"); ++i) {
            game.Run(0.5);
        }
    }
    // Taps the video button and lets the video end as `finish` says (nothing to do when none shows).
    void ClaimVideo(const std::function<void(ScriptedAdNetwork&)>& finish) {
        // The popup stays open between claims, so only the first of several needs to open it.
        if (!game.Shows("FreeCrystalPopup")) {
            OpenPopup();
        }
        AwaitNoWarning();
        ASSERT_TRUE(game.Tap("VideoClaimButton"));
        // The video is ended straight after the tap, and the short run that follows lets the
        // reward come through before the caller checks it.
        finish(game.ads);
        game.Run(0.1);
    }

    const std::string& Line(const std::string& name) { return game.TextOf("FreeCrystalPopup/Panel/" + name).text; }
    bool WarningSays(const std::string& text) {
        // The text is read only when the popup shows, so an old message in a hidden popup does not
        // count.
        return game.Shows("WarningPopup") && game.TextOf("WarningPopup/Warning").text == text;
    }
};

// These are plain functions rather than lambdas in the tests, and serve both as the argument of
// ClaimVideo and as the function pointer in a table of cases.
void Watch(ScriptedAdNetwork& ads) { ads.WatchToTheEnd(); }
void CloseEarly(ScriptedAdNetwork& ads) { ads.CloseEarly(); }
void NoVideo(ScriptedAdNetwork&) {}

TEST(FreeCrystals, ACheckOnAnotherLocalDateReopensTheFreeClaimAndTheSameDateDoesNot) {
    struct Case {
        const char* name;
        Local claim;
        Local check;
        bool reopens;
    };
    // What counts is the local calendar date, not the time passed: 90 seconds across midnight
    // reopen the gift, while almost 24 hours within one date do not. The rows a month and a year
    // apart would fail if only the day, or the day and month, were compared.
    const Case cases[] = {
        {"after midnight", {2026, 12, 23, 23, 59, 0}, {2026, 12, 24, 0, 0, 30}, true},
        {"the same day of the next month", {2026, 11, 23, 10}, {2026, 12, 23, 10}, true},
        {"the same day and month a year later", {2025, 12, 23, 10}, {2026, 12, 23, 10}, true},
        {"later the same day", {2026, 12, 23, 0, 0, 5}, {2026, 12, 23, 23, 58}, false},
        // 23:30 and 00:10 local are both on 23 December in UTC.
        {"past local midnight on the same UTC date", {2026, 12, 23, 23, 30}, {2026, 12, 24, 0, 10}, true},
        // 00:10 and 01:30 local straddle UTC midnight.
        {"the same local date across UTC midnight", {2026, 12, 24, 0, 10}, {2026, 12, 24, 1, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(c.claim);
        ASSERT_TRUE(session.Offer().free) << "a new game's gift is open";
        int before = session.Crystals();
        session.ClaimFree();
        EXPECT_EQ(session.Crystals(), before + kBonus);
        EXPECT_TRUE(session.WarningSays(kReceived));
        EXPECT_FALSE(session.Offer().free);
        // The button still takes the tap after the claim, but the crystals must not change.
        ASSERT_TRUE(session.game.Tap("FreeClaimButton"));
        EXPECT_EQ(session.Crystals(), before + kBonus) << "the day's gift is taken once";

        session.ComeBackAt(c.check);
        EXPECT_EQ(session.Offer().free, c.reopens);
        // The popup has been open since the claim, so its label gets a moment to follow the new
        // state.
        session.game.Run(0.1);
        EXPECT_EQ(session.Line("FreeClaimStatus"), c.reopens ? "Your daily gift is ready" : "Come back tomorrow");
    }
}

TEST(FreeCrystals, AFailedOrMalformedAnswerChangesNothingAndTheOfferStaysAsSaved) {
    // Yesterday's gift taken and the videos used up a day ago: a good answer would reopen both.
    auto usedUp = [](Database& database) {
        database.freeCashData.free = false;
        database.freeCashData.lastTimeGetFree = StampAt({2026, 12, 23, 12});
        database.freeCashData.watchAds = kVideoLimit;
        database.freeCashData.lastTimeWatchAd = StampAt({2026, 12, 23, 12});
    };
    struct Case {
        const char* name;
        std::function<void(FakeBackend&)> serve;
        bool reopens;
        const char* logged;
    };
    // The first row is the control that shows the save would reopen given a good answer. In the
    // row with letters after the number, the digits alone are the first second of 24 December 2026
    // in UTC, so a parser that stopped at the letters would wrongly reopen the offer.
    const Case cases[] = {
        {"an answer", [](FakeBackend&) {}, true, nullptr},
        {"a server error", [](FakeBackend& b) { b.time.failure = "500 Internal Server Error"; }, false,
         "500 Internal Server Error"},
        {"no network", [](FakeBackend& b) { b.network.connected = false; }, false, "no network"},
        {"a word", [](FakeBackend& b) { b.time.answer = "Thursday"; }, false, "not a number of seconds"},
        {"a number with more after it", [](FakeBackend& b) { b.time.answer = "1798070400abc"; }, false,
         "not a number of seconds"},
        {"a moment before 1970", [](FakeBackend& b) { b.time.answer = "-5"; }, false, "not a number of seconds"},
        {"nothing", [](FakeBackend& b) { b.time.answer = ""; }, false, "not a number of seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the session, because the first failure is logged while the game starts.
        LogCapture log;
        Session session({2026, 12, 24, 18}, usedUp, c.serve);
        // The check at start, then one on the way back from the background.
        int crystals = session.Crystals();
        // The clock has not been moved, so this second check meets the same answer and must come
        // to the same result.
        session.ComeBack();
        EXPECT_EQ(session.Offer().free, c.reopens);
        EXPECT_EQ(session.Offer().watchAds, c.reopens ? 0 : kVideoLimit);
        EXPECT_EQ(session.Crystals(), crystals) << "a check pays nothing";
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST(FreeCrystals, AnUnreadableClaimStampReopensTheGiftWithAWarningRatherThanLockingItAway) {
    LogCapture log;
    // The check made during the start is enough here, so the test does not go to the background.
    Session session({2026, 12, 23, 9}, [](Database& database) {
        database.freeCashData.free = false;
        database.freeCashData.lastTimeGetFree = "yesterday";
    });
    EXPECT_TRUE(session.Offer().free);
    EXPECT_TRUE(log.Contains("\"yesterday\" is unreadable"));
}

TEST(FreeCrystals, AHeldAnswerChangesNothingUntilItArrivesAndAClaimMadeMeanwhileIsNotPaidTwice) {
    Session session({2026, 12, 23, 23, 59, 30});
    FakeTimeService& time = session.game.backend.time;
    int before = session.Crystals();

    // Asked just before midnight; the answer is held on its way.
    time.holding = true;
    // Fixes the answer at 23:59:31, whatever the device's clock says later.
    time.SetUnixTime(Local{2026, 12, 23, 23, 59, 31}.Unix());
    session.ComeBack();
    // Claimed just after midnight, while the answer is still out.
    session.game.clock.Set(Local{2026, 12, 24, 0, 0, 10}.Unix());
    session.ClaimFree();
    session.game.Run(3.0);
    // Shows that the answer is still out after three seconds, so the checks below are not passing
    // on an answer that has already arrived.
    EXPECT_TRUE(session.game.backend.time.Waiting() > 0);
    EXPECT_EQ(session.Crystals(), before + kBonus);
    EXPECT_FALSE(session.Offer().free);

    // Yesterday's answer arrives after today's claim and reopens nothing.
    time.holding = false;
    // The answer is dated the 23rd and the claim the 24th. The dates differ, so a test for a
    // different date alone would reopen the gift and pay it twice; the answer has to be later than
    // the claim.
    session.game.Run(0.2);
    EXPECT_FALSE(session.Offer().free);
    ASSERT_TRUE(session.game.Tap("FreeClaimButton"));
    EXPECT_EQ(session.Crystals(), before + kBonus);

    // Next day: nothing reopens while the answer is held, the answer reopens the gift.
    time.answer.reset();
    time.holding = true;
    session.ComeBackAt({2026, 12, 25, 0, 5});
    session.game.Run(3.0);
    EXPECT_FALSE(session.Offer().free);
    time.holding = false;
    session.game.Run(0.1);
    EXPECT_TRUE(session.Offer().free);
}

TEST(FreeCrystals, TheVideoLimitStampsTheLastClaimAndOnlyACheckACooldownLaterLiftsIt) {
    Session session({2026, 12, 23, 9});
    int before = session.Crystals();
    for (int claim = 1; claim <= kVideoLimit; ++claim) {
        SCOPED_TRACE(claim);
        session.game.clock.Advance(60.0);
        // A copy taken before the claim, to show that the claims below the limit leave the stamp
        // alone.
        std::string savedStamp = session.Offer().lastTimeWatchAd;
        session.ClaimVideo(Watch);
        EXPECT_EQ(session.Offer().watchAds, claim);
        EXPECT_EQ(session.Crystals(), before + claim * kBonus);
        if (claim < kVideoLimit) {
            EXPECT_EQ(session.Offer().lastTimeWatchAd, savedStamp) << "only the claim that reaches the limit stamps";
        }
    }
    std::string limitReached = session.Offer().lastTimeWatchAd;
    // The first 16 characters reach to the minute. Three steps of 60 seconds from 09:00 give
    // 09:03, and the seconds are left out because the short runs in between add to them.
    EXPECT_EQ(limitReached.substr(0, 16), "2026-12-23T09:03");
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of a text whose remaining time varies.
    EXPECT_EQ(session.Line("VideoClaimStatus").rfind("More videos in ", 0), 0u) << session.Line("VideoClaimStatus");

    // At the limit a video may play, but it pays nothing, also after a check short of the cool-down.
    session.ClaimVideo(Watch);
    // The limit was reached after 09:03, so four hours end after 13:03. This check at 13:02:30
    // comes too early, and the one at 13:04 below is late enough.
    session.ComeBackAt({2026, 12, 23, 13, 2, 30});
    session.ClaimVideo(Watch);
    EXPECT_EQ(session.Offer().watchAds, kVideoLimit);
    EXPECT_EQ(session.Crystals(), before + kVideoLimit * kBonus);

    session.ComeBackAt({2026, 12, 23, 13, 4});
    EXPECT_EQ(session.Offer().watchAds, 0);
    session.ClaimVideo(Watch);
    EXPECT_EQ(session.Crystals(), before + (kVideoLimit + 1) * kBonus);
    // The check set the count back to 0 and one video has been claimed since, which leaves 2 of 3.
    EXPECT_EQ(session.Line("VideoClaimStatus"), "2 of 3 videos left");

    std::vector<AnalyticsEvent> impressions = session.game.Events("ads_impress");
    // Three claims up to the limit and one after the cool-down make four. The two videos played at
    // the limit are not reported.
    ASSERT_EQ(impressions.size(), static_cast<std::size_t>(kVideoLimit + 1)) << "one for each paid video";
    for (const AnalyticsEvent& impression : impressions) {
        EXPECT_EQ(GameHarness::Parameter(impression, "action_name"), "reward");
        EXPECT_EQ(GameHarness::Parameter(impression, "status_game_Ad_position"), "GetFreeHoneyCrystal");
    }
}

TEST(FreeCrystals, AVideoClaimPaysOnceWhenEarnedAndNothingWhenClosedEarlyOrOffline) {
    struct Case {
        const char* name;
        bool videoReady;
        bool online;
        void (*finish)(ScriptedAdNetwork&);
        int paid;
        const char* warning;
    };
    // With no video ready the player is still paid as long as there is a connection, whereas
    // offline nothing is paid even though a video is ready.
    const Case cases[] = {
        {"watched to the end", true, true, Watch, kBonus, kReceived},
        {"closed early", true, true, CloseEarly, 0, nullptr},
        {"no video ready", false, true, NoVideo, kBonus, kReceived},
        {"offline", true, false, NoVideo, 0, kOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session({2026, 12, 23, 9});
        session.game.ads.available = c.videoReady;
        // Switched after the session has started, so only the claim meets the missing connection
        // and not the check at the start.
        session.game.backend.network.connected = c.online;
        // Clears the sounds of the start, so that the count below covers only the claim.
        session.game.audio->shots.clear();
        int before = session.Crystals();
        session.ClaimVideo(c.finish);
        // Ends a video once more after the claim is settled: it must neither pay a second time nor
        // turn an early close or an offline tap into a payment.
        session.game.ads.WatchToTheEnd();
        session.game.Run(0.5);
        EXPECT_EQ(session.Crystals(), before + c.paid);
        EXPECT_EQ(session.Offer().watchAds, c.paid > 0 ? 1 : 0);
        EXPECT_EQ(session.game.Events("ads_impress").size(), c.paid > 0 ? 1u : 0u);
        std::vector<std::string> heard = session.game.audio->Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Rewarded"), c.paid > 0 ? 1 : 0);
        if (c.warning != nullptr) {
            EXPECT_TRUE(session.WarningSays(c.warning));
        } else {
            EXPECT_FALSE(session.game.Shows("WarningPopup"));
        }
    }
}

TEST(FreeCrystals, TheCrystalCounterOpensThePopupAndItsCloseButtonDimAndBackCloseIt) {
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> close;
    };
    const Case cases[] = {
        {"close button", [](GameHarness& g) { ASSERT_TRUE(g.Tap("FreeCrystalPopup/Panel/CloseButton")); }},
        {"dim", [](GameHarness& g) { ASSERT_EQ(g.TapAt({30.0f, 30.0f}), &g.Find("FreeCrystalPopup/Dim")); }},
        {"Back", [](GameHarness& g) { ASSERT_TRUE(g.Back()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session({2026, 12, 23, 9});
        session.OpenPopup();
        EXPECT_EQ(session.game.Events("StickyHeaderClick").size(), 1u) << "the counter still reports its tap";
        EXPECT_EQ(session.Line("FreeClaimStatus"), "Your daily gift is ready");
        EXPECT_EQ(session.Line("VideoClaimStatus"), "3 of 3 videos left");
        EXPECT_EQ(session.game.ImageOf("FreeClaimButton").sprite, "ui/button_green");
        c.close(session.game);
        session.game.Run(0.1);
        EXPECT_FALSE(session.game.Shows("FreeCrystalPopup"));
    }
}

TEST(FreeCrystals, TheClaimsWarningShowsOverThePopupAndATakenGiftLooksDisabled) {
    Session session({2026, 12, 23, 9});
    session.ClaimFree();
    session.game.Run(0.1);
    Node& popup = session.game.Find("FreeCrystalPopup");
    Node& warning = session.game.Find("WarningPopup");
    // Sibling indices can be compared only under one parent, where the later sibling is drawn on
    // top.
    ASSERT_EQ(popup.parent(), warning.parent());
    EXPECT_GT(warning.GetSiblingIndex(), popup.GetSiblingIndex());
    EXPECT_EQ(session.game.ImageOf("FreeClaimButton").sprite, "ui/button_grey");
    EXPECT_EQ(session.Line("FreeClaimStatus"), "Come back tomorrow");
}

TEST(FlyingCoins, TheCoinsOfOnePaymentCreditExactlyTheAmountAndGoBackToThePool) {
    struct Case {
        double cash;
        int coins;
        bool treeCoin;
    };
    // The rows cover shares that do not divide evenly, an amount with a fraction, fewer fruits
    // than coins, a payment of nothing and a count of zero coins.
    const Case cases[] = {
        {100.0, 15, false},  // shares of 7 would make 105
        {36000.0, 15, false},
        {36000.0, 7, false},  // shares of 5143 would make 36001
        {10.0, 15, false},    // more coins than fruit
        {1234.5, 4, false},
        {0.0, 5, true},  // tree coins only fly
        {250.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cash << " fruit in " << c.coins << " coins");
        Session session({2026, 12, 23, 9});
        session.game.audio->shots.clear();
        double before = session.Fruit();
        CoinItemPool::Instance().Pool(session.game.Find("FruitsCounter/FruitIcon"), c.cash, c.treeCoin, c.coins);
        session.game.Run(0.1);
        // The early check is limited to payments of several coins, where some must still be in the
        // air after a tenth of a second.
        if (c.cash > 0.0 && c.coins > 2) {
            EXPECT_LT(session.Fruit(), before + c.cash) << "paid as the coins land, not at once";
        }
        session.game.Run(8.0);
        // The comparison is exact rather than near, so the shares must add up to the payment with
        // nothing lost or gained by rounding.
        EXPECT_EQ(session.Fruit(), before + c.cash);
        // A count of zero still sends one coin, which then carries the whole amount.
        int flown = std::max(1, c.coins);
        EXPECT_EQ(ObjectPool::Instance().Waiting(c.treeCoin ? CoinItemPool::kTreeCoin : CoinItemPool::kFruitCoin),
                  static_cast<std::size_t>(flown));
        // Coins waiting in the pool must not stay below the node they flew in.
        EXPECT_EQ(session.game.Find("Coins").childCount(), 0u);
        std::vector<std::string> heard = session.game.audio->Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Collect"), 1);
        // Collect is heard once for the payment, Cash once for each coin that flew.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Cash"), flown);
    }
}

TEST(FlyingCoins, ThePoolNeverHandsOutACopyTwiceNorOneDestroyedWhileItWaited) {
    struct Case {
        const char* name;
        // Puts the spawned copy back the way the case says; true when it may be handed out again.
        std::function<bool(ObjectPool&, Node&, GameHarness&)> putBack;
    };
    const Case cases[] = {
        {"put back twice",
         [](ObjectPool& pool, Node& copy, GameHarness&) {
             pool.Despawn(copy);
             pool.Despawn(copy);
             return true;
         }},
        {"destroyed while it waited",
         [](ObjectPool& pool, Node& copy, GameHarness& game) {
             pool.Despawn(copy);
             copy.Destroy();
             // The frame lets the destruction take effect before the pool is asked for a copy
             // again.
             game.Frame();
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session({2026, 12, 23, 9});
        ObjectPool& pool = ObjectPool::Instance();
        // Counts how many copies the template really builds, which tells a reused copy from a new
        // one.
        int made = 0;
        Template templ([&made](Node& parent) {
            ++made;
            return parent.AddChild("Copy");
        });
        Node* first = pool.Spawn(templ, "Copy", {});
        ASSERT_NE(first, nullptr);
        bool reusable = c.putBack(pool, *first, session.game);
        Node* second = pool.Spawn(templ, "Copy", {});
        Node* third = pool.Spawn(templ, "Copy", {});
        // A copy put back twice and stored twice would come out as both the second and the third.
        EXPECT_NE(second, third);
        // The first spawn always builds one. If that copy can be reused, the second spawn takes it
        // and only the third builds, making 2; if it was destroyed, both build, making 3.
        EXPECT_EQ(made, reusable ? 2 : 3);
    }
}

}  // namespace
