/*
 * Drives the warning popup and the yes/no question through a started game, then reads back what
 * shows, which actions ran, what was reported and which sounds were heard. SetUp starts the game
 * first, so the notification object is asked for only once a game runs. Each kind of message has
 * one popup that later calls reuse, and the tests check that a replaced or refused message leaves
 * neither its timer nor its action behind.
 */
#include <string>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/SelfClosingPanel.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/Notification.h"

namespace {

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { game.StartGame(); }

    Notification& notification() { return Notification::Instance(); }

    GameHarness game;
};

TEST_F(NotificationTest, AWarningWhileOneShowsRestartsThePanel) {
    double showSeconds = game.Find("WarningPopup").GetComponent<SelfClosingPanel>()->showSeconds;
    notification().Warning("Not Enough Fruits");
    // With showSeconds at 3, the second warning comes at 2.5 and the check at 3.5, past the first
    // one's end. The last run brings the second warning to exactly 3 seconds of its own.
    game.Run(showSeconds - 0.5);
    ASSERT_TRUE(game.Shows("WarningPopup"));

    notification().Warning("Not Enough Honey Crystals");
    // Checked before another frame runs, so the call itself must set the small starting scale.
    EXPECT_LT(game.Find("WarningPopup").localScale().x, 1.0f) << "the entrance plays again";
    game.Run(1.0);
    EXPECT_TRUE(game.Shows("WarningPopup")) << "the first warning's time does not close the second";
    EXPECT_EQ(game.TextOf("WarningPopup/Warning").text, "Not Enough Honey Crystals");
    game.Run(showSeconds - 1.0);
    EXPECT_FALSE(game.Shows("WarningPopup"));
}

TEST_F(NotificationTest, TappingTheWarningPutsItAway) {
    notification().Warning("Copied");
    game.Frame();
    EXPECT_TRUE(game.Tap("WarningPopup"));
    EXPECT_FALSE(game.Shows("WarningPopup"));
}

TEST_F(NotificationTest, TwoQuestionsThenYesRunsOnlyTheSecondActionOnce) {
    int first = 0;
    int second = 0;
    notification().Confirm([&] { ++first; }, "Spend 5 Honey Crystals?");
    notification().Confirm([&] { ++second; }, "Spend 9 Honey Crystals?");
    EXPECT_EQ(game.TextOf("ConfirmPopup/Panel/Confirm").text, "Spend 9 Honey Crystals?");

    EXPECT_TRUE(game.Tap("ConfirmPopup/Panel/YesButton"));
    EXPECT_FALSE(game.Tap("ConfirmPopup/Panel/YesButton")) << "the closed question takes no second answer";
    // Calls the yes action directly, past the hidden button: the closed question must have nothing
    // left to run, so second stays at 1.
    notification().Apply();

    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(game.Shows("ConfirmPopup"));
    EXPECT_EQ(GameHarness::Parameter(game.Events("screen_view").back(), "screen_name"),
              "ConfirmHoneyCrystalSpentPopup");
    ASSERT_EQ(game.Events("ConfirmCrystals").size(), 2u);
    EXPECT_EQ(GameHarness::Parameter(game.Events("ConfirmCrystals")[0], "item_name"), "Yes");
    EXPECT_EQ(game.audio->Heard(), (std::vector<std::string>{"Popup", "Popup"}));
}

TEST_F(NotificationTest, NoAndCloseDropTheQuestionWithTheirOwnReports) {
    struct Case {
        const char* button;
        const char* event;
        const char* parameter;
        const char* value;
    };
    const Case cases[] = {
        {"ConfirmPopup/Panel/NoButton", "ConfirmCrystals", "item_name", "No"},
        {"ConfirmPopup/Panel/CloseButton", "ClosePopup", "screen_name", "ConfirmHoneyCrystalSpentPopup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        int spent = 0;
        notification().Confirm([&] { ++spent; }, "Spend 3 Honey Crystals?");
        // Counted after the question opens, so only the tap's own report makes the difference of
        // one.
        std::size_t reported = game.Events(c.event).size();
        EXPECT_TRUE(game.Tap(c.button));
        EXPECT_FALSE(game.Shows("ConfirmPopup"));
        ASSERT_EQ(game.Events(c.event).size(), reported + 1);
        EXPECT_EQ(GameHarness::Parameter(game.Events(c.event).back(), c.parameter), c.value);
        notification().Apply();
        EXPECT_EQ(spent, 0) << "a dropped question's action never runs";
    }
}

}  // namespace
