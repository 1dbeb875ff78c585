/*
 * Closes each listed popup by Back and by a tap on its dim, and checks that it goes away with the
 * expected report and no other. Popups() describes how each one opens and what each way of closing
 * reports, and the two loops run those cases in a single game. Each pass therefore has to open,
 * clear the events, close, check and then empty the screen with CloseAll. The tests at the end
 * cover stacked popups, a refused question and Back with nothing open.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "hub/GameManager.h"
#include "online/LeaderboardController.h"
#include "online/Rating.h"
#include "online/ShareScreenController.h"
#include "platform/engine/CanvasRect.h"
#include "platform/engine/Node.h"
#include "shell/Notification.h"

namespace {

// An analytics event and one of its parameters; no event at all when event is null.
struct Report {
    // Left null, as the empty braces in the table do, this means that the closing must report
    // nothing at all.
    const char* event = nullptr;
    const char* parameter = nullptr;
    const char* value = nullptr;
};

// A popup as the player meets it: how it opens, and what its closing by the dim and by Back report.
struct PopupCase {
    // Also the path of the popup's node, from which the paths of its Panel and Dim are built.
    const char* name;
    std::function<void(GameHarness&)> open;
    Report closed;
    Report back;
};

// The "Popup Canvas" is over the tree, so a point near the screen's corner lands on the dim of
// whichever popup shows.
constexpr Vec2 kOutsideEveryPanel{30.0f, 30.0f};

class PopupClosingTest : public ::testing::Test {
protected:
    void SetUp() override { game.StartGame(); }

    // Opens the popup and lets its panel finish popping in.
    void Open(const PopupCase& c) {
        c.open(game);
        // The panel must be at full size before its margin is measured and tapped.
        game.Run(1.0);
        ASSERT_TRUE(game.Shows(c.name));
        // Opening may report events of its own. They are dropped here, so that ExpectReport sees
        // only those of the closing.
        game.analytics.events.clear();
    }

    // A point inside the panel's wooden frame, beside its bottom-left corner, where no row lies.
    Vec2 PanelMargin(const std::string& popup) {
        Node& panel = game.Find(popup + "/Panel");
        CanvasRect rect = CanvasRect::OfNode(panel);
        // The point is taken 24 units in from the left and bottom edges in the panel's own
        // coordinates, then converted for the tap. A panel whose left edge is at -400 gives -376.
        return panel.TransformPoint({rect.left + 24.0f, rect.bottom + 24.0f});
    }

    // The closing reported exactly what the case expects, and nothing else.
    void ExpectReport(const Report& report) {
        if (report.event == nullptr) {
            EXPECT_TRUE(game.analytics.events.empty());
            return;
        }
        // Fatal, since the lines below read the first event and there may be none. A second report
        // would fail here too.
        ASSERT_EQ(game.analytics.events.size(), 1u);
        EXPECT_EQ(game.analytics.events[0].name, report.event);
        EXPECT_EQ(GameHarness::Parameter(game.analytics.events[0], report.parameter), report.value);
    }

    // Closes whatever is still open beneath, for the next case.
    void CloseAll() {
        // Needed for popups opened from the settings, such as sign-in and the page: closing them
        // leaves the settings showing, which would cover the next case.
        while (game.Back()) {
        }
    }

    // In most cases both ways of closing report the same. The question differs: a tap on its dim
    // counts as closing, while Back counts as the answer No.
    static std::vector<PopupCase> Popups() {
        const Report closedSettings{"ClosePopup", "screen_name", "Settings"};
        const Report closedInfo{"ClosePopup", "screen_name", "InfoScreenPopup"};
        const Report closedQuestion{"ClosePopup", "screen_name", "ConfirmHoneyCrystalSpentPopup"};
        const Report answeredNo{"ConfirmCrystals", "item_name", "No"};
        const Report closedShare{"ClosePopup", "screen_name", "SharePopup"};
        const Report closedRating{"ClosePopup", "screen_name", "RateUsPopup"};
        return {
            {"SharePopup",
             [](GameHarness& g) { g.scene().FindObjectOfType<ShareScreenController>()->ShowPopup(); },
             closedShare, closedShare},
            {"RateUsPopup", [](GameHarness& g) { g.scene().FindObjectOfType<Rating>()->Show(true); }, closedRating,
             closedRating},
            {"LeaderboardPopup",
             [](GameHarness& g) { g.scene().FindObjectOfType<LeaderboardController>()->ShowLeaderboard(); },
             {},
             {}},
            {"SettingsPopup", [](GameHarness& g) { g.Tap("SettingsButton"); }, closedSettings, closedSettings},
            {"InfoScreen", [](GameHarness& g) { g.Tap("InfoButton"); }, closedInfo, closedInfo},
            {"SignInPopup",
             [](GameHarness& g) {
                 g.Tap("SettingsButton");
                 g.Tap("SignInButton");
             },
             {},
             {}},
            {"PagePopup",
             [](GameHarness& g) {
                 g.Tap("SettingsButton");
                 g.Tap("PrivacyButton");
             },
             {},
             {}},
            {"MileStonePopup", [](GameHarness& g) { g.Find("MileStonePopup").SetActive(true); }, {}, {}},
            {"ConfirmPopup",
             [](GameHarness&) { Notification::Instance().Confirm([] { ADD_FAILURE() << "no was taken as yes"; }, "Spend?"); },
             closedQuestion, answeredNo},
        };
    }

    GameHarness game;
};

TEST_F(PopupClosingTest, BackClosesEachPopupAsItsCloseButtonDoesAndAQuestionAsItsNo) {
    for (const PopupCase& c : Popups()) {
        SCOPED_TRACE(c.name);
        Open(c);
        EXPECT_TRUE(game.Back());
        EXPECT_FALSE(game.Shows(c.name));
        ExpectReport(c.back);
        CloseAll();
    }
}

TEST_F(PopupClosingTest, ATapOnTheDimClosesEachPopupAndOneOnItsPanelDoesNot) {
    for (const PopupCase& c : Popups()) {
        SCOPED_TRACE(c.name);
        Open(c);
        // The tap returns the node it hit. Besides the popup staying open, that node must not be
        // the dim, which would mean that the tap went through the panel.
        Node* onPanel = game.TapAt(PanelMargin(c.name));
        EXPECT_TRUE(game.Shows(c.name)) << "a tap on the panel's empty room keeps it open";
        EXPECT_NE(onPanel, &game.Find(std::string(c.name) + "/Dim"));
        // Must be checked before the second tap, or an event from this one would be taken for part
        // of the closing's report.
        EXPECT_TRUE(game.analytics.events.empty());

        // Compared with this popup's own dim, so a tap caught by another popup beneath would not
        // pass.
        EXPECT_EQ(game.TapAt(kOutsideEveryPanel), &game.Find(std::string(c.name) + "/Dim"));
        EXPECT_FALSE(game.Shows(c.name));
        ExpectReport(c.closed);
        CloseAll();
    }
}

TEST_F(PopupClosingTest, BackClosesTheTopmostPopupFirst) {
    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("SignInButton"));
    ASSERT_TRUE(game.Shows("SignInPopup"));

    // Sign-in was opened from the settings and lies above them, so the first Back must take it
    // alone and the second the settings.
    EXPECT_TRUE(game.Back());
    EXPECT_FALSE(game.Shows("SignInPopup"));
    EXPECT_TRUE(game.Shows("SettingsPopup"));
    EXPECT_TRUE(game.Back());
    EXPECT_FALSE(game.Shows("SettingsPopup"));
}

TEST_F(PopupClosingTest, BackOnAQuestionAnswersNo) {
    int spent = 0;
    Notification::Instance().Confirm([&] { ++spent; }, "Spend 3 Honey Crystals?");
    // Drops what starting the game and opening the question reported, leaving only the answer to
    // be counted.
    game.analytics.events.clear();

    EXPECT_TRUE(game.Back());
    EXPECT_FALSE(game.Shows("ConfirmPopup"));
    ASSERT_EQ(game.Events("ConfirmCrystals").size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(game.Events("ConfirmCrystals")[0], "item_name"), "No");
    EXPECT_TRUE(game.Events("ClosePopup").empty()) << "Back is the No answer, not the close button";
    // Asks for the yes action after the refusal. The counter stays at 0 only if Back also let go
    // of the action, not just hid the popup.
    Notification::Instance().Apply();
    EXPECT_EQ(spent, 0) << "a question answered No never runs its action";
}

TEST_F(PopupClosingTest, BackWithNoPopupOpenDoesNothing) {
    game.analytics.events.clear();
    // False means that nothing took the key.
    EXPECT_FALSE(game.Back());
    // Gives a change of scene a frame to show itself before the checks below rule it out.
    game.Frame();
    EXPECT_EQ(game.sceneName(), "Game");
    EXPECT_TRUE(game.analytics.events.empty());
    EXPECT_FALSE(game.scenes().isQuitting());
}

}  // namespace
