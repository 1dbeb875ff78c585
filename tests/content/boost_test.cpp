/*
 * Checks the timed boosts that multiply the income: their sum, their countdowns, the free boost
 * with its cool-down, and the popup that lists them. Boosts are written into the save or taken
 * with the free button, then play time is run or the wall clock moved, and the running list is
 * compared with the labels. Saves must be seeded before the game starts, and the boost service and
 * the world are reached through singletons that tests use after the start. Tests with several
 * independent cases build a fresh harness for each one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "rewards/BoostManager.h"

namespace {

constexpr const char* kCaption = "Footer/BoostButton/Caption";
constexpr const char* kBadge = "Footer/BoostButton/BoostEffective";
constexpr const char* kPotBadge = "Silo/PotEffective";
constexpr const char* kPopup = "BoostPopup";
constexpr const char* kFreeButton = "BoostPopup/Panel/FreeBoostButton";
constexpr const char* kFreeLabel = "BoostPopup/Panel/FreeBoostButton/Label";
// Kept in the store while the free boost cools down and removed when it is available again, so its
// presence tells the two apart.
constexpr const char* kCooldownKey = "GetItFreeBoost";

// A boost that has just begun, with its whole length still to run. Tests that need a partly used
// one lower the remaining time afterwards.
Boost Running(int effective, int seconds) {
    Boost boost;
    boost.effective = effective;
    boost.duration = seconds;
    boost.remaining = seconds;
    return boost;
}

// GoogleTest builds a new fixture for each test, so each has its own harness. The game is not
// started here, which leaves a test free to seed the save first.
class BoostTest : public ::testing::Test {
protected:
    BoostManager& boosts() { return BoostManager::Instance(); }
    // The live list of the running game, so a reading after more play shows the boosts as they are
    // then.
    std::vector<Boost>& running() { return GameManager::Instance().World().boost.boosts; }
    int permanent() const { return game.configuration.boost.onlineBoostEffective; }
    // Row 0 is the permanent boost; running boosts follow from row 1 in the order of the list.
    static std::string RowPath(int row) {
        return std::string(kPopup) + "/Panel/BoostList/BoostItem" + std::to_string(row);
    }
    std::string Row(int row, const char* part) { return game.TextOf(RowPath(row) + "/" + part).text; }
    bool ShowsRow(int row) { return game.Shows(RowPath(row)); }

    // Takes effect only when called before StartGame, which loads the save.
    void Seed(std::vector<Boost> seeded) {
        game.SeedSave([&seeded](Database& database) { database.restaurant[0].boost.boosts = seeded; });
    }
    // Taps the footer's boost button and lets the panel pop in.
    void OpenPopup() {
        ASSERT_TRUE(game.Tap("BoostButton"));
        // This second also counts as play: a boost of 600 seconds shows 9m59s once the popup is
        // open.
        game.Run(1.0);
        ASSERT_TRUE(game.Shows(kPopup));
    }
    // The wall clock moved by that much while the game was away; negative when it was set back.
    void MoveClock(double seconds) { game.clock.Set(game.clock.UnixTime() + seconds); }

    GameHarness game;
};

// The permanent factor is a row without a timer and does not count as a running boost, so the
// footer still invites the player to take one.
TEST_F(BoostTest, WithoutBoostsOnlyThePermanentFactorCountsAndTheButtonOffersBoosts) {
    game.StartGame();
    EXPECT_EQ(boosts().totalEffective, permanent());
    EXPECT_EQ(game.TextOf(kCaption).text, BoostManager::kNoBoostText);
    EXPECT_TRUE(game.Shows("Footer/BoostButton/BoostTree"));
    const std::string shown = "x" + std::to_string(permanent());
    EXPECT_EQ(game.TextOf(std::string(kBadge) + "/Effective").text, shown);
    EXPECT_TRUE(game.Shows(kBadge));
    EXPECT_EQ(game.TextOf(std::string(kPotBadge) + "/Effective").text, shown);
    EXPECT_TRUE(game.Shows(kPotBadge));

    OpenPopup();
    EXPECT_EQ(Row(0, "BoostName"), BoostManager::kUnlimitedName);
    EXPECT_FALSE(game.Shows(RowPath(0) + "/Timer"));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_FALSE(ShowsRow(row)) << "row " << row;
    }
    EXPECT_EQ(game.TextOf(kFreeLabel).text, "Get It Free");
}

TEST_F(BoostTest, MultipliersAddAndTheShortestBoostEndsFirst) {
    // The factors of running boosts are added and the sum is multiplied by the permanent factor: 2
    // and 4 give 6 times, not 8. The shorter boost comes second, so the caption must search for
    // the least time and not take the first entry.
    Seed({Running(2, 1800), Running(4, 600)});
    game.StartGame();
    EXPECT_EQ(boosts().totalEffective, permanent() * 6);
    EXPECT_EQ(game.TextOf(std::string(kBadge) + "/Effective").text, "x" + std::to_string(permanent() * 6));
    EXPECT_EQ(game.TextOf(kCaption).text, "10m");
    EXPECT_FALSE(game.Shows("Footer/BoostButton/BoostTree"));
    OpenPopup();
    EXPECT_EQ(Row(1, "BoostName"), "2x Boost For 30m");
    EXPECT_EQ(Row(2, "BoostName"), "4x Boost For 10m");
    EXPECT_EQ(game.TextOf(kCaption).text, "9m59s") << "one second into the countdown";
    EXPECT_EQ(Row(2, "Timer"), "9m59s");

    // Measured while both rows stand, to compare with the panel after one has gone.
    const float fullHeight = game.Find(std::string(kPopup) + "/Panel").size().y;

    // With the second spent opening the popup this makes 600.5 seconds, just past the end of the
    // shorter boost. The other has 1800 - 600 = 1200 left, shown as 20m.
    game.Run(599.5);
    EXPECT_LT(game.Find(std::string(kPopup) + "/Panel").size().y, fullHeight) << "the panel closes up the ended row";
    ASSERT_EQ(running().size(), 1u);
    EXPECT_EQ(running()[0].effective, 2);
    EXPECT_EQ(boosts().totalEffective, permanent() * 2);
    EXPECT_EQ(game.TextOf(kCaption).text, "20m");
    EXPECT_EQ(Row(1, "Timer"), "20m");
    EXPECT_FALSE(ShowsRow(2));

    // Brings the total to 1800.5 seconds, just past the end of the longer boost as well.
    game.Run(1200.0);
    EXPECT_TRUE(running().empty());
    EXPECT_EQ(boosts().totalEffective, permanent());
    EXPECT_EQ(game.TextOf(kCaption).text, BoostManager::kNoBoostText);
    EXPECT_TRUE(game.Shows("Footer/BoostButton/BoostTree"));
}

TEST_F(BoostTest, TheFreeBoostRenewedAfterItsCooldownAddsToTheRunningOne) {
    game.StartGame();
    OpenPopup();
    // Drops the events of the start and of opening the popup, so that the counts below belong to
    // the free button.
    game.analytics.events.clear();
    ASSERT_TRUE(game.Tap(kFreeButton));
    EXPECT_EQ(game.TextOf("WarningPopup/Warning").text, BoostManager::kFreeBoostWarning);
    ASSERT_EQ(game.Events("GetItFree").size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(game.Events("GetItFree")[0], "item_name"), "BoostAd");
    ASSERT_EQ(running().size(), 1u);
    EXPECT_EQ(running()[0].duration, 1800);
    EXPECT_EQ(boosts().totalEffective, permanent() * 2);
    EXPECT_EQ(game.TextOf(kFreeLabel).text, "15m");

    game.Run(10.0);
    // The tap is accepted but grants nothing. The boost has simply run on for ten seconds, from
    // 1800 to 1790, and no second event is reported.
    EXPECT_TRUE(game.Tap(kFreeButton));
    ASSERT_EQ(running().size(), 1u) << "a press during the cool-down grants nothing";
    EXPECT_EQ(running()[0].remaining, 1790);
    EXPECT_EQ(game.Events("GetItFree").size(), 1u);

    // Together with the ten seconds above this passes the cool-down of 900 by half a second, and
    // leaves 1800 - 900 = 900 seconds of the first grant.
    game.Run(890.5);
    EXPECT_EQ(game.TextOf(kFreeLabel).text, "Get It Free");
    EXPECT_FALSE(game.store.HasKey(kCooldownKey));
    ASSERT_TRUE(game.Tap(kFreeButton));
    ASSERT_EQ(running().size(), 1u);
    // The new grant lengthens the running boost instead of adding a second entry: 900 + 1800 =
    // 2700 seconds, or 45m. The factor is not doubled, and the duration behind the row's name
    // stays as it was.
    EXPECT_EQ(running()[0].remaining, 900 + 1800);
    EXPECT_EQ(Row(1, "BoostName"), "2x Boost For 30m") << "the label keeps the first grant's length";
    EXPECT_EQ(Row(1, "Timer"), "45m");
}

// A boost with 600 s or 1600 s left, and the game away for a while: at start, and on the return
// from the background. A clock set back since the last save takes nothing off and adds nothing.
struct AbsenceCase {
    const char* name;
    int left;
    double away;
    int remains;  // 0: the boost is gone
};
// Shared by the start and the background tests, as both must reckon alike: 600 - 1000 ends the
// boost, 1600 - 1000 leaves 600, and a negative absence leaves the 600 untouched.
const AbsenceCase kAbsences[] = {
    {"away longer than the boost", 600, 1000.0, 0},
    {"away shorter than the boost", 1600, 1000.0, 600},
    {"clock set back", 600, -500.0, 600},
};

TEST_F(BoostTest, TheTimeAwayComesOffTheBoostsAtStart) {
    for (const AbsenceCase& c : kAbsences) {
        SCOPED_TRACE(c.name);
        // Each case needs its own save and start, so the fixture's harness stays unstarted in this
        // test.
        GameHarness fresh;
        Boost boost = Running(4, 1800);
        boost.remaining = c.left;
        fresh.SeedSave([&boost](Database& database) { database.restaurant[0].boost.boosts = {boost}; });
        // The clock moves after the save is written and before the start, so the game meets the
        // gap while loading.
        fresh.clock.Set(fresh.clock.UnixTime() + c.away);
        fresh.StartGame();
        std::vector<Boost>& left = GameManager::Instance().World().boost.boosts;
        if (c.remains == 0) {
            EXPECT_TRUE(left.empty());
            EXPECT_EQ(fresh.TextOf(kCaption).text, BoostManager::kNoBoostText);
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0].remaining, c.remains);
            // Time away shortens what remains, never the length the boost was granted with.
            EXPECT_EQ(left[0].duration, 1800);
        }
    }
}

TEST_F(BoostTest, TheTimeAwayComesOffTheBoostsOnTheReturnFromTheBackground) {
    for (const AbsenceCase& c : kAbsences) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        fresh.SeedSave([&c](Database& database) { database.restaurant[0].boost.boosts = {Running(4, c.left)}; });
        fresh.StartGame();
        fresh.scenes().Pause(true);
        // Moved between pause and return, so that no play time passes and the whole change has to
        // come from the wall clock.
        fresh.clock.Set(fresh.clock.UnixTime() + c.away);
        fresh.scenes().Pause(false);
        fresh.Frame();
        std::vector<Boost>& left = GameManager::Instance().World().boost.boosts;
        if (c.remains == 0) {
            EXPECT_TRUE(left.empty());
            // The ended boost must also leave the total, not just the list.
            EXPECT_EQ(BoostManager::Instance().totalEffective, fresh.configuration.boost.onlineBoostEffective);
            EXPECT_EQ(fresh.TextOf(kCaption).text, BoostManager::kNoBoostText);
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0].remaining, c.remains);
            EXPECT_EQ(fresh.TextOf(kCaption).text, GameUtilities::DateTime::Convert(c.remains));
        }
    }
}

// The free boost's cool-down (900 s) pressed, then the game quit and launched again later.
TEST_F(BoostTest, TheFreeBoostCooldownSurvivesARestart) {
    struct Case {
        const char* name;
        double later;
        const char* label;
        bool grants;
    };
    // Of the 900 seconds, 300 away leave 600, shown as 10m, and 1000 away use them up. A clock set
    // back takes nothing off, so the full 15m stay and the cool-down does not grow either.
    const Case cases[] = {
        {"still cooling down", 300.0, "10m", false},
        {"cooled down", 1000.0, "Get It Free", true},
        {"clock set back", -500.0, "15m", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        fresh.StartGame();
        ASSERT_TRUE(fresh.Tap("BoostButton"));
        fresh.Run(1.0);
        ASSERT_TRUE(fresh.Tap(kFreeButton));
        fresh.Restart();
        fresh.clock.Set(fresh.clock.UnixTime() + c.later);
        fresh.StartGame();
        EXPECT_EQ(fresh.TextOf(kFreeLabel).text, c.label);
        EXPECT_EQ(fresh.store.HasKey(kCooldownKey), !c.grants);

        ASSERT_TRUE(fresh.Tap("BoostButton"));
        fresh.Run(1.0);
        std::vector<Boost>& left = GameManager::Instance().World().boost.boosts;
        // Read right before the tap, since both the absence and the second of opening the popup
        // have shortened the boost. The difference across the tap is then the grant alone: 1800
        // seconds or nothing.
        int before = left.empty() ? 0 : left[0].remaining;
        EXPECT_TRUE(fresh.Tap(kFreeButton));
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].remaining, c.grants ? before + 1800 : before);
    }
}

TEST_F(BoostTest, TheFreeBoostCooldownRunsOnWhileTheGameIsInTheBackground) {
    game.StartGame();
    OpenPopup();
    ASSERT_TRUE(game.Tap(kFreeButton));
    game.scenes().Pause(true);
    MoveClock(1000.0);
    game.scenes().Pause(false);
    // A single frame must be enough for the label to change and the key to go, because the 1000
    // seconds away exceed the cool-down of 900.
    game.Frame();
    EXPECT_EQ(game.TextOf(kFreeLabel).text, "Get It Free");
    EXPECT_FALSE(game.store.HasKey(kCooldownKey));
}

TEST_F(BoostTest, ThePopupClosesByItsButtonTheDimAndBack) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing and
        // receive the harness as an argument.
        bool (*close)(GameHarness&);
    };
    const Case cases[] = {
        {"close button", [](GameHarness& g) { return g.Tap("BoostPopup/Panel/CloseButton"); }},
        {"dim", [](GameHarness& g) { return g.TapAt({30.0f, 30.0f}) != nullptr; }},
        {"Back", [](GameHarness& g) { return g.Back(); }},
    };
    game.StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One game serves all three ways of closing, so events and sounds are emptied each time to
        // keep the counts of one.
        game.analytics.events.clear();
        game.audio->shots.clear();
        OpenPopup();
        ASSERT_FALSE(game.audio->shots.empty());
        EXPECT_EQ(game.audio->shots.back().clip, "Popup");
        ASSERT_EQ(game.Events("MainScreenFooterClick").size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(game.Events("MainScreenFooterClick")[0], "item_name"), "ClickBoost");
        ASSERT_EQ(game.Events("screen_view").size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(game.Events("screen_view")[0], "screen_name"), "MainBoost");
        EXPECT_EQ(GameHarness::Parameter(game.Events("screen_view")[0], "screen_class"), "Boost");

        EXPECT_TRUE(c.close(game));
        EXPECT_FALSE(game.Shows(kPopup));
        ASSERT_EQ(game.Events("ClosePopup").size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(game.Events("ClosePopup")[0], "screen_name"), "MainBoost");
    }
}

// The service is a singleton that outlives a later rival: adding a second one must leave Instance
// pointing at the first and take the newcomer's node away.
TEST_F(BoostTest, ALaterBoostServiceRemovesItselfAndTheFirstStays) {
    game.StartGame();
    BoostManager* first = &boosts();
    game.scene().CreateNode("SecondBoosts")->AddComponent<BoostManager>();
    // Gives the newcomer a frame in which to remove itself before the scene is searched for its
    // node.
    game.Frame();
    EXPECT_EQ(&boosts(), first);
    EXPECT_EQ(game.scene().FindNode("SecondBoosts"), nullptr);
}

}  // namespace
