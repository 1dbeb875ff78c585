#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "hub/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/OfflinePopup.h"

namespace {

constexpr const char* kPopup = "OfflinePopup";
constexpr const char* kSingle = "OfflinePopup/Panel/Earned/OfflineCash";
constexpr const char* kDoubled = "OfflinePopup/Panel/DoubleOffer/RewardedCash";
constexpr const char* kCollect = "OfflinePopup/Panel/CollectButton";
constexpr const char* kDouble = "OfflinePopup/Panel/GetFreeButton";
constexpr double kHour = 3600.0;
// Enough play for the popup's start delay and every coin of a payment to land.
constexpr double kSettle = 5.0;

Boost Running(int effective, int seconds) {
    Boost boost;
    boost.effective = effective;
    boost.duration = seconds;
    boost.remaining = seconds;
    return boost;
}

// A game whose world earns idleCash fruit a second while away, its earnings capped at one hour.
class AwayGame {
public:
    explicit AwayGame(double idleCash = 10.0, BoostData boost = {}) {
        game.configuration.general.maxOfflineTime = 3600;
        // The introduction of a first launch would hold the offer back.
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([idleCash, &boost](Database& database) {
            database.restaurant[0].idleCash = idleCash;
            database.restaurant[0].boost = boost;
        });
    }

    // Starts the game so that the offer comes that long after its last save, and waits for it.
    void StartAfter(double away) {
        game.clock.Advance(away - OfflinePopup::kStartDelaySeconds);
        game.StartGame();
        before = cash();
        game.Run(1.0);
    }
    // The app goes to the background, comes back that long after, and the offer follows. It goes
    // on a whole second, which the save's time stamp keeps exactly.
    void AwayInTheBackground(double away) {
        game.clock.Set(std::ceil(game.clock.UnixTime()));
        game.scenes().Pause(true);
        game.clock.Advance(away);
        game.scenes().Pause(false);
        game.Run(0.5);
    }
    // Quits and launches again at once, and waits for the offer.
    void Relaunch() {
        game.Restart();
        game.StartGame();
        game.Run(1.0);
    }
    static double cash() { return GameManager::Instance().database->cash; }
    // Fruit gained since the first start.
    double earned() const { return cash() - before; }
    bool offered() { return game.Shows(kPopup); }
    std::string single() { return game.TextOf(kSingle).text; }

    GameHarness game;
    double before = 0.0;
};

// Two hours away at 10 fruit a second with a one-hour limit, under the boosts then running.
TEST(OfflineEarnings, TheOfferIsTheCappedAbsenceAtTheIdleRateTimesTheRunningBoosts) {
    const struct {
        const char* name;
        BoostData boost;
        const char* single;
        const char* doubled;
        double paid;
    } cases[] = {
        {"no boost", {}, "36K", "72K", 36000.0},
        {"a x2 and a x4 boost", {0, {Running(2, 10000), Running(4, 10000)}}, "216K", "432K", 216000.0},
        {"the boost countdown running", {10000, {}}, "72K", "144K", 72000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AwayGame away(10.0, c.boost);
        away.StartAfter(2.0 * kHour);
        ASSERT_TRUE(away.offered());
        EXPECT_EQ(away.single(), c.single);
        EXPECT_EQ(away.game.TextOf(kDoubled).text, c.doubled);
        std::vector<AnalyticsEvent> visits = away.game.Events("screen_view");
        ASSERT_FALSE(visits.empty());
        EXPECT_EQ(GameHarness::Parameter(visits.back(), "screen_name"), "WelcomePopupAd");

        ASSERT_TRUE(away.game.Tap(kCollect));
        EXPECT_FALSE(away.offered());
        EXPECT_EQ(away.earned(), 0.0) << "the coins pay as they land";
        away.game.Run(kSettle);
        EXPECT_EQ(away.earned(), c.paid);
    }
}

TEST(OfflineEarnings, NothingIsOfferedForAShortAbsenceWithoutIdleIncomeOrAfterTheClockWasSetBack) {
    const struct {
        const char* name;
        double idleCash;
        double away;
    } cases[] = {
        {"shorter than the least absence that pays", 10.0, 100.0},
        {"no idle income", 0.0, 2.0 * kHour},
        {"the clock set back", 10.0, -2.0 * kHour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AwayGame away(c.idleCash);
        away.StartAfter(c.away);
        EXPECT_FALSE(away.offered());
        EXPECT_EQ(OfflinePopup::Instance().offlineCashGain, 0.0);
    }
}

// The ways out of the popup: each pays once, the single amount unless a video was watched to its end.
TEST(OfflineEarnings, EveryWayOutPaysOnceAndOnlyAWatchedVideoDoubles) {
    const struct {
        const char* name;
        std::function<void(GameHarness&)> take;
        double paid;
    } cases[] = {
        {"Collect", [](GameHarness& game) { ASSERT_TRUE(game.Tap(kCollect)); }, 36000.0},
        {"the Back key", [](GameHarness& game) { ASSERT_TRUE(game.Back()); }, 36000.0},
        {"a tap on the dim",
         [](GameHarness& game) { EXPECT_EQ(game.TapAt({30.0f, 30.0f}), &game.Find(std::string(kPopup) + "/Dim")); },
         36000.0},
        {"a video watched to its end",
         [](GameHarness& game) {
             ASSERT_TRUE(game.Tap(kDouble));
             ASSERT_TRUE(game.ads.showing);
             game.Run(1.0);
             EXPECT_TRUE(game.Shows(kPopup)) << "nothing is paid while the video plays";
             game.ads.WatchToTheEnd();
         },
         72000.0},
        {"a video closed early, then Collect",
         [](GameHarness& game) {
             ASSERT_TRUE(game.Tap(kDouble));
             game.ads.CloseEarly();
             game.Run(kSettle);
             EXPECT_TRUE(game.Shows(kPopup)) << "the offer stays";
             EXPECT_EQ(game.TextOf(kSingle).text, "36K");
             ASSERT_TRUE(game.Tap(kCollect));
         },
         36000.0},
        {"no video ready",
         [](GameHarness& game) {
             game.ads.available = false;
             ASSERT_TRUE(game.Tap(kDouble));
         },
         72000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AwayGame away;
        away.StartAfter(2.0 * kHour);
        ASSERT_TRUE(away.offered());
        c.take(away.game);
        away.game.Run(kSettle);
        EXPECT_FALSE(away.offered());
        EXPECT_EQ(away.earned(), c.paid);
        // A late reward of a video doubles nothing that is gone.
        away.game.ads.WatchToTheEnd();
        away.game.Run(kSettle);
        EXPECT_EQ(away.earned(), c.paid);
    }
}

// A second absence while the first one's earnings wait: both are offered together, the one-hour
// limit holding for the two absences as a whole.
TEST(OfflineEarnings, TwoAbsencesBeforeACollectAreBothPaidUnderOneLimit) {
    const struct {
        const char* name;
        double first;
        double second;
        const char* firstShown;
        const char* bothShown;
        double paid;
    } cases[] = {
        {"within the limit", 1800.0, 1200.0, "18K", "30K", 30000.0},
        {"beyond it together", 3000.0, 1200.0, "30K", "36K", 36000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AwayGame away;
        away.StartAfter(c.first);
        ASSERT_TRUE(away.offered());
        EXPECT_EQ(away.single(), c.firstShown);
        away.AwayInTheBackground(c.second);
        EXPECT_EQ(away.single(), c.bothShown);
        ASSERT_TRUE(away.game.Tap(kCollect));
        away.game.Run(kSettle);
        EXPECT_EQ(away.earned(), c.paid);
    }
}

TEST(OfflineEarnings, EachReturnFromTheBackgroundOffersItsOwnAbsence) {
    AwayGame away;
    away.StartAfter(0.0);
    EXPECT_FALSE(away.offered());
    away.AwayInTheBackground(600.0);
    ASSERT_TRUE(away.offered());
    EXPECT_EQ(away.single(), "6K");
    ASSERT_TRUE(away.game.Tap(kCollect));
    away.game.Run(kSettle);
    away.AwayInTheBackground(300.0);
    ASSERT_TRUE(away.offered());
    EXPECT_EQ(away.single(), "3K") << "what was taken is not offered again";
    ASSERT_TRUE(away.game.Tap(kCollect));
    away.game.Run(kSettle);
    EXPECT_EQ(away.earned(), 9000.0);
}

// The game quits at some moment of the offer or of its coins' flight, and is launched again at
// once: the earnings are paid exactly once in all.
TEST(OfflineEarnings, AQuitAtAnyMomentOfThePayoutNeitherLosesNorRepeatsIt) {
    const struct {
        const char* name;
        bool taken;
        double flying;
    } cases[] = {
        {"offered, not taken", false, 0.0},
        {"taken, no coin out yet", true, 0.0},
        {"some coins landed", true, 2.5},
        {"every coin landed", true, kSettle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AwayGame away;
        away.StartAfter(2.0 * kHour);
        ASSERT_TRUE(away.offered());
        if (c.taken) {
            ASSERT_TRUE(away.game.Tap(kCollect));
            away.game.Run(c.flying);
        }
        if (c.flying > 0.0 && c.flying < kSettle) {
            EXPECT_GT(away.earned(), 0.0);
            EXPECT_LT(away.earned(), 36000.0) << "the quit comes while coins fly";
        } else {
            EXPECT_EQ(away.earned(), c.flying > 0.0 ? 36000.0 : 0.0);
        }

        away.Relaunch();
        if (c.taken) {
            EXPECT_FALSE(away.offered());
        } else {
            ASSERT_TRUE(away.offered()) << "the offer waits for the next launch";
            EXPECT_EQ(away.single(), "36K");
            ASSERT_TRUE(away.game.Tap(kCollect));
        }
        away.game.Run(kSettle);
        EXPECT_EQ(away.earned(), 36000.0);
        EXPECT_EQ(OfflinePopup::Instance().ledger().payout, 0.0);

        away.Relaunch();
        away.game.Run(kSettle);
        EXPECT_FALSE(away.offered());
        EXPECT_EQ(away.earned(), 36000.0) << "a third launch pays nothing more";
    }
}

TEST(OfflineEarnings, ALedgerThatCannotBeReadIsKeptAndPaysNothing) {
    const std::string unreadable = "{\"unclaimed\": \"lots\"}";
    AwayGame away;
    away.game.store.SetString(OfflinePopup::kLedgerKey, unreadable);
    away.StartAfter(0.0);
    away.game.Run(kSettle);
    EXPECT_FALSE(away.offered());
    EXPECT_EQ(away.game.store.GetString("OfflineEarnings.unreadable"), unreadable);
    EXPECT_EQ(away.earned(), 0.0);
}

// After a collect, the share invitation opens for a player with a tree coin, and the wheel for
// one with free spins waiting.
TEST(OfflineEarnings, ACollectLeadsOnToTheShareInvitationAndTheWaitingSpins) {
    const struct {
        const char* name;
        float trees;
        int spins;
        std::vector<std::string> opened;
    } cases[] = {
        {"no tree, no spin", 0.0f, 0, {}},
        {"a tree coin", 0.05f, 0, {"share"}},
        {"spins waiting", 0.0f, 2, {"wheel"}},
        {"both", 0.5f, 1, {"share", "wheel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AwayGame away;
        away.game.store.SetFloat("TreeCount", c.trees);
        away.game.clock.Advance(kHour);
        away.game.StartGame();
        std::vector<std::string> opened;
        OfflinePopup& popup = OfflinePopup::Instance();
        popup.shareInvitation = [&opened] { opened.push_back("share"); };
        popup.pendingSpins = [&c] { return c.spins; };
        popup.openSpinWheel = [&opened] { opened.push_back("wheel"); };
        away.game.Run(1.0);
        ASSERT_TRUE(away.game.Tap(kCollect));
        EXPECT_EQ(opened, c.opened);
    }
}

}  // namespace
