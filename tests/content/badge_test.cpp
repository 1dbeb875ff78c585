/*
 * Tests how badges are unlocked, announced, paid and shown. BadgeSession wraps a fresh GameHarness
 * and reads the results as the player would meet them: popups on the canvas, the strip, the board
 * and the stored tree count. A typical test seeds the store, starts the game, unlocks a badge,
 * runs some frames so that the announcement appears, then confirms it and compares the payment.
 * Values that the start has to see are written to the store before StartGame.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/Layout.h"
#include "hub/GameManager.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/AnalyticsNames.h"
#include "platform/engine/Scene.h"
#include "world/BadgeController.h"
#include "world/BarrierController.h"
#include "world/SpinWheelScreenController.h"
#include "world/ToucanController.h"
#include "world/BadgeScreenController.h"
#include "world/MainScreenBadge.h"
#include "world/TreeController.h"

namespace {

constexpr const char* kAnnouncement = "BadgeScreen";

// The tree coins each badge pays, as the board shows them.
constexpr int kCoins[] = {50, 50, 20, 30, 30, 40};

// The store counts in trees and the board in coins, a hundred to a tree: 50 coins are 0.5.
float Paid(int coins) { return static_cast<float>(coins) / 100.0f; }

// A returning player's game (the introduction was shown in an earlier run) with helpers that read
// and answer the badge announcements the way the player sees them.
struct BadgeSession {
    GameHarness game;

    // The key is written after the harness has set its own value and before a test starts the
    // playing scene.
    explicit BadgeSession(bool returning = true) {
        // The harness plays a returning player unless told otherwise.
        game.store.SetInt("OnBoardingScreen", returning ? 1 : 0);
    }

    BadgeController& badges() { return BadgeController::Instance(); }
    // Reads the stored count and not a label, so a payment shows here whether or not its coins
    // have finished flying.
    float Trees() { return game.store.GetFloat("TreeCount", 0.0f); }

    // The announcements on screen, the newest last.
    std::vector<Node*> Announcements() {
        std::vector<Node*> shown;
        for (Node* child : game.Find("Popup Canvas").children()) {
            // The canvas can also hold other popups, hidden nodes and nodes on their way out. A
            // closed announcement counts as gone as soon as its destruction is marked.
            if (child->name() == kAnnouncement && child->activeInHierarchy() && !child->isDestroying()) {
                shown.push_back(child);
            }
        }
        return shown;
    }
    std::string AnnouncedBadge() {
        std::vector<Node*> shown = Announcements();
        // With no announcement the result is "", so a test can compare it directly to expect none.
        return shown.empty() ? "" : shown.back()->GetComponent<BadgeScreenController>()->BadgeImage->sprite;
    }
    // Taps a part of the newest announcement through the real hit test.
    bool TapOnAnnouncement(const std::string& part) {
        std::vector<Node*> shown = Announcements();
        if (shown.empty()) {
            return false;
        }
        Node* target = shown.back()->FindPath(part);
        // The tap goes to the part's centre and has to come back with that same node, so a covered
        // or disabled button gives false.
        return target != nullptr && game.TapAt(HitTester::CentreOf(*target)) == target;
    }
    bool Confirm() {
        bool tapped = TapOnAnnouncement("Panel/OkayButton");
        // One frame lets the game act on the tap before the test looks at the popups or the count.
        // The frame runs even when the tap missed.
        game.Frame();
        return tapped;
    }
    std::vector<int> Strip() { return MainScreenBadge::Instance().shown(); }
    bool BoardShows() { return game.Find("BadgeBoard").activeInHierarchy(); }
};

TEST(BadgeTest, EachBadgeIsAnnouncedOnceAndItsConfirmationPaysItsTreeCoinsOnce) {
    // Each badge gets its own session and so its own store, which keeps one badge's payment out of
    // the next one's count.
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        BadgeSession s;
        s.game.StartGame();
        Badge badge = static_cast<Badge>(b);
        const BadgeAsset& asset = *s.badges().GetBadgeAsset(badge);
        s.badges().UnlockBadge(badge);
        // The announcement does not have to be there at once: half a second is 30 frames.
        s.game.Run(0.5);
        ASSERT_EQ(s.Announcements().size(), 1u);
        EXPECT_EQ(s.AnnouncedBadge(), asset.BadgeEnableImage);
        // The whole list of sounds is compared, so an extra sound fails the test as well as a
        // missing one.
        EXPECT_EQ(s.game.audio->Heard(), std::vector<std::string>{"SpinWin"});
        EXPECT_TRUE(s.badges().isUnlock(badge));
        EXPECT_FALSE(s.badges().isRedeemed(badge)) << "nothing is paid before the player confirms";
        EXPECT_EQ(s.Trees(), 0.0f);

        ASSERT_TRUE(s.Confirm());
        EXPECT_TRUE(s.Announcements().empty());
        EXPECT_FLOAT_EQ(s.Trees(), Paid(kCoins[b]));
        EXPECT_EQ(s.Strip(), std::vector<int>{b});
        EXPECT_TRUE(s.badges().isRedeemed(badge));
        EXPECT_FALSE(s.BoardShows()) << "the board follows a second later";
        // 66 frames, a little over the second after which the board is due.
        s.game.Run(1.1);
        EXPECT_TRUE(s.BoardShows());

        // Unlocking again after the payment must change nothing: no popup and the same count.
        s.badges().UnlockBadge(badge);
        s.game.Run(0.5);
        EXPECT_TRUE(s.Announcements().empty()) << "a redeemed badge is not announced again";
        EXPECT_FLOAT_EQ(s.Trees(), Paid(kCoins[b]));
    }
}

TEST(BadgeTest, TheDimAndBackAnswerTheAnnouncementAsOkDoes) {
    const std::pair<const char*, std::function<void(BadgeSession&)>> answers[] = {
        {"dim", [](BadgeSession& s) {
             // The point is at mid-width, 40 units in from the canvas edge, away from the panel.
             // The name check proves that the dim took the tap and not something else.
             Node* tapped = s.game.TapAt({Layout::kWidth * 0.5f, Layout::kHeight - 40.0f});
             EXPECT_TRUE(tapped != nullptr && tapped->name() == "Dim");
         }},
        {"back", [](BadgeSession& s) { EXPECT_TRUE(s.game.Back()); }},
    };
    for (const auto& [how, answer] : answers) {
        SCOPED_TRACE(how);
        BadgeSession s;
        s.game.StartGame();
        s.badges().UnlockBadge(Badge::CloudScatter);
        s.game.Run(0.5);
        answer(s);
        // Neither answer runs a frame by itself, unlike Confirm, so the closing gets its frame
        // here.
        s.game.Frame();
        EXPECT_TRUE(s.Announcements().empty());
        EXPECT_FLOAT_EQ(s.Trees(), Paid(30));
    }
}

TEST(BadgeTest, TwoAnnouncementsBeforeTheConfirmationPayOnlyTheFirstOk) {
    BadgeSession s;
    s.game.StartGame();
    // Two whole trees from the tree counter, each announcing the badge.
    TreeController::Instance().UpdateTree(1.0f);
    TreeController::Instance().UpdateTree(1.0f);
    s.game.Run(0.5);
    ASSERT_EQ(s.Announcements().size(), 2u);

    ASSERT_TRUE(s.Confirm());
    // Two trees from the updates and 50 coins from the badge make 2.5.
    EXPECT_FLOAT_EQ(s.Trees(), 2.0f + Paid(50));
    EXPECT_EQ(s.Strip(), std::vector<int>{0});
    ASSERT_EQ(s.Announcements().size(), 1u) << "the payment's own tree reward announces nothing more";

    ASSERT_TRUE(s.Confirm());
    EXPECT_TRUE(s.Announcements().empty());
    // The second popup still closes on its button, but the badge is already redeemed, so the count
    // stays at 2.5.
    EXPECT_FLOAT_EQ(s.Trees(), 2.0f + Paid(50));
    EXPECT_EQ(s.Strip(), std::vector<int>{0});
}

TEST(BadgeTest, ABadgeUnlockedInAnEarlierRunIsPaidOnceWhenConfirmedFromTheBoard) {
    BadgeSession s;
    s.game.StartGame();
    s.badges().UnlockBadge(Badge::SlothMotivator);
    s.game.Run(0.5);
    // The store survives the restart, so the badge comes back unlocked but not yet redeemed.
    s.game.Restart();  // closed with the announcement open
    s.game.StartGame();
    s.game.Run(0.5);
    EXPECT_TRUE(s.Announcements().empty());
    EXPECT_EQ(s.Strip(), std::vector<int>{2}) << "an unlocked badge is on the strip from the next start";

    // The first pass pays 0.2 and brings the board back. The second finds the badge redeemed, pays
    // nothing and leaves the board closed.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(s.game.Tap("BadgeButton"));
        s.game.Run(0.5);
        // Tile names count from 1 and badges from 0, so Badge[3] is badge 2, the one the strip
        // shows.
        ASSERT_TRUE(s.game.Tap("BadgeBoard/Panel/BadgeParent/Badge[3]"));
        s.game.Run(0.5);
        EXPECT_FALSE(s.BoardShows());
        EXPECT_EQ(s.AnnouncedBadge(), "badges/sloth_motivator");
        ASSERT_TRUE(s.Confirm());
        EXPECT_FLOAT_EQ(s.Trees(), Paid(20)) << "paid at the first confirmation only";
        EXPECT_EQ(s.Strip(), std::vector<int>{2}) << "one strip item per badge";
        s.game.Run(1.1);
        EXPECT_EQ(s.BoardShows(), opening == 0) << "the board returns after a confirmation that paid";
        if (s.BoardShows()) {
            // Closed here so that the next pass again begins at the badge button.
            ASSERT_TRUE(s.game.Tap("BadgeBoard/Panel/CloseButton"));
        }
    }
}

TEST(BadgeTest, AQuitDuringTheFlyingPayoutNeitherPaysTwiceNorLosesIt) {
    BadgeSession s;
    // 0.8 and the badge's 0.4 make 1.2, so this payment also completes a whole tree and brings a
    // second badge into play.
    s.game.store.SetFloat("TreeCount", 0.8f);
    s.game.StartGame();
    s.badges().UnlockBadge(Badge::SpinMaster);
    s.game.Run(0.5);
    ASSERT_TRUE(s.Confirm());
    s.game.Run(0.2);  // the tree coins are on their way to the counter
    s.game.Restart();
    s.game.StartGame();
    // Two seconds leave room for a payout repeated by mistake to reach the store before the count
    // is compared.
    s.game.Run(2.0);
    EXPECT_FLOAT_EQ(s.Trees(), 0.8f + Paid(40));
    EXPECT_TRUE(s.badges().isRedeemed(Badge::SpinMaster));
    // The whole tree the payment made unlocked the shield, left unconfirmed at the quit: it is on
    // the strip now and announced again at this start; the spin badge stays done.
    EXPECT_EQ(s.Strip(), (std::vector<int>{0, 5}));
    ASSERT_EQ(s.Announcements().size(), 1u);
    EXPECT_EQ(s.AnnouncedBadge(), "badges/green_shield");
}

TEST(BadgeTest, TheShieldIsAnnouncedAtAStartWithAWholeTreeExceptTheVeryFirst) {
    struct Case {
        const char* name;
        bool returning;
        float trees;
        bool announced;
    };
    // The limit forgives rounding but not a coin: 0.99 is 99 coins and announces nothing, while a
    // floating-point sum meant to be 1 does.
    const Case cases[] = {
        {"the first start shows the introduction instead", false, 1.0f, false},
        {"a later start with a whole tree", true, 1.0f, true},
        {"a later start a coin short of a tree", true, 0.99f, false},
        {"a sum of coins a hair short of a tree is a tree", true, 0.15f * 6.0f + 0.1f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadgeSession s(c.returning);
        // Set before the start, because the start is when the count is looked at.
        s.game.store.SetFloat("TreeCount", c.trees);
        s.game.StartGame();
        s.game.Run(0.5);
        EXPECT_EQ(s.AnnouncedBadge(), c.announced ? "badges/green_shield" : "");
    }
}

TEST(BadgeTest, TheScenesCallersHandTheirBadgesToTheBadgeService) {
    // Each hook fetches the callback that the built scene gave to one controller. Calling it
    // directly tests the wiring without playing through the barrier, the toucans or the wheel.
    struct Case {
        const char* caller;
        Badge badge;
        std::function<std::function<void(Badge)>(Scene&)> hook;
    };
    const Case cases[] = {
        {"the barrier", Badge::CloudScatter,
         [](Scene& scene) { return scene.FindObjectOfType<BarrierController>()->unlockBadge; }},
        {"the toucans", Badge::ToucanSpotter,
         [](Scene& scene) { return scene.FindObjectOfType<ToucanController>()->unlockBadge; }},
        {"the spin wheel", Badge::SpinMaster,
         [](Scene& scene) { return scene.FindObjectOfType<SpinWheelScreenController>()->unlockBadge; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        BadgeSession s;
        s.game.StartGame();
        std::function<void(Badge)> unlock = c.hook(s.game.scene());
        // Calling an empty std::function throws, so a callback left unset stops the test here with
        // a clear failure.
        ASSERT_TRUE(unlock);
        unlock(c.badge);
        s.game.Run(0.5);
        EXPECT_EQ(s.AnnouncedBadge(), s.badges().GetBadgeAsset(c.badge)->BadgeEnableImage);
    }
}

TEST(BadgeTest, TheFriendlyBirdComesWithAReferralTallyAboveOne) {
    BadgeSession s;
    s.game.StartGame();
    // One referral lies just below the limit and two just above it, so the pair pins down where
    // the badge begins.
    GameManager::Instance().SetTotalReferal(1);
    s.game.Run(0.5);
    EXPECT_TRUE(s.Announcements().empty());
    GameManager::Instance().SetTotalReferal(2);
    s.game.Run(0.5);
    EXPECT_EQ(s.AnnouncedBadge(), "badges/friendly_bird");
}

TEST(BadgeTest, TheBragButtonReportsAndSharesTheShownBadgeByItsPictureName) {
    BadgeSession s;
    s.game.StartGame();
    std::vector<std::string> bragged;
    // Replaces the callback with a recorder that keeps the names it is given. The recorder refers
    // to the local list, so it is good only within this test.
    s.badges().bragBadge = [&bragged](const std::string& name) { bragged.push_back(name); };
    s.badges().UnlockBadge(Badge::ToucanSpotter);
    s.game.Run(0.5);
    ASSERT_TRUE(s.TapOnAnnouncement("Panel/BragButton"));
    EXPECT_EQ(bragged, std::vector<std::string>{"ToucanSpotter"});
    // No frame runs after the tap, so the event has to be reported during the tap itself.
    ASSERT_EQ(s.game.Events("ClickShare").size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(s.game.Events("ClickShare")[0], AnalyticsNames::kItemName), "AchievementBrag");
    EXPECT_EQ(s.Announcements().size(), 1u) << "bragging leaves the announcement open";
}

TEST(BadgeTest, TheBoardAndTheStripShowWhatIsEarned) {
    struct Case {
        const char* name;
        std::vector<int> unlocked;
    };
    const Case cases[] = {{"a fresh installation", {}}, {"two badges earned", {0, 3}}, {"all", {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadgeSession s;
        for (int b : c.unlocked) {
            // Both keys are needed: with the unlocked one alone, confirming from the board would
            // pay and the count below would not stay at 0.
            s.game.store.SetInt("Badge" + std::to_string(b), 1);
            s.game.store.SetInt("BadgeRedeemed" + std::to_string(b), 1);
        }
        s.game.StartGame();
        s.game.Frame();
        EXPECT_EQ(s.game.Shows("BadgeStrip"), !c.unlocked.empty());
        EXPECT_EQ(s.Strip(), c.unlocked);
        ASSERT_TRUE(s.game.Tap("BadgeButton"));
        s.game.Frame();
        EXPECT_EQ(s.game.TextOf("AvailableBadge").text, "Available Badges: 6");
        // The redeemed number follows the case, 0, 2 or 6, while the available number stays at 6
        // throughout.
        EXPECT_EQ(s.game.TextOf("RedeemedBadge").text, "Redeemed Badges: " + std::to_string(c.unlocked.size()));
        for (int b = 0; b < 6; ++b) {
            SCOPED_TRACE(b);
            const BadgeAsset& asset = *s.badges().GetBadgeAsset(static_cast<Badge>(b));
            bool earned = std::find(c.unlocked.begin(), c.unlocked.end(), b) != c.unlocked.end();
            // The tile path is built with b + 1, because siblings of the same name are numbered
            // from 1.
            std::string tile = "BadgeBoard/Panel/BadgeParent/Badge[" + std::to_string(b + 1) + "]";
            EXPECT_EQ(s.game.ImageOf(tile).sprite, earned ? "ui/badge_tile_lit" : "ui/panel_inner");
            EXPECT_EQ(s.game.ImageOf(tile + "/icon").sprite, earned ? asset.BadgeEnableImage : asset.BadgeDisableImage);
            EXPECT_EQ(s.game.Shows(tile + "/RightMark"), earned);
            EXPECT_EQ(s.game.TextOf(tile + "/BadgeName").text, asset.badgeName);
            EXPECT_EQ(s.game.TextOf(tile + "/BadgeGoal").text, asset.GoalMessage);
            EXPECT_EQ(s.game.TextOf(tile + "/TreeCoin/Value").text, "+" + std::to_string(kCoins[b]));
            // A tile still to earn opens nothing.
            EXPECT_EQ(s.game.Tap(tile), earned);
            s.game.Frame();
            // An earned tile opens its announcement in place of the board. Confirming a redeemed
            // badge does not bring the board back, so it is opened again for the next tile.
            if (earned) {
                EXPECT_EQ(s.AnnouncedBadge(), asset.BadgeEnableImage);
                ASSERT_TRUE(s.Confirm());
                EXPECT_EQ(s.Trees(), 0.0f) << "a redeemed badge opened again pays nothing";
                ASSERT_TRUE(s.game.Tap("BadgeButton"));
                s.game.Frame();
            }
        }
    }
}

}  // namespace
