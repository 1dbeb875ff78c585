#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Node.h"

namespace {

// Taps land where a finger would: on the button, toggle or field drawn on top at that point.
class TapTest : public ::testing::Test {
protected:
    void SetUp() override { game.StartGame(); }

    Vec2 CentreOf(const std::string& name) { return HitTester::CentreOf(game.Find(name)); }
    // What the player would notice a tap doing: a sound, an analytics event, a dialog.
    std::size_t Reactions() const { return game.audio->shots.size() + game.analytics.events.size(); }

    // Played against a server, whose pages open in the browser.
    GameHarness game{"http://127.0.0.1:8765"};
};

TEST_F(TapTest, ADialogsDimTakesTheTapsMeantForTheScreenBelow) {
    struct Case {
        const char* opener;
        const char* dialog;
        const char* covered;
        const char* coveredOpens;
    };
    const Case cases[] = {{"SettingsButton", "SettingsPopup", "InfoButton", "InfoScreen"},
                          {"InfoButton", "InfoScreen", "SettingsButton", "SettingsPopup"},
                          {"SettingsButton", "SettingsPopup", "FruitsCounter", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.covered);
        ASSERT_TRUE(game.Tap(c.opener));
        ASSERT_TRUE(game.Shows(c.dialog));
        ASSERT_TRUE(game.Shows(c.covered)) << "still drawn, under the dim";
        std::size_t before = Reactions();
        std::size_t closings = game.Events("ClosePopup").size();

        // The tap lands on the dialog: on its panel, which keeps it open, or on its dim, which
        // closes it as its close button would; never on the button below.
        Node* reached = game.TapAt(CentreOf(c.covered));
        Node* dim = &game.Find(std::string(c.dialog) + "/Dim");
        EXPECT_NE(reached, &game.Find(c.covered));
        EXPECT_TRUE(reached == dim || reached == &game.Find(std::string(c.dialog) + "/Panel/Backing"));
        EXPECT_EQ(Reactions(), before + (game.Events("ClosePopup").size() - closings));
        EXPECT_EQ(game.Shows(c.dialog), reached != dim);
        if (*c.coveredOpens != '\0') {
            EXPECT_FALSE(game.Shows(c.coveredOpens));
        }
        if (game.Shows(c.dialog)) {
            ASSERT_TRUE(game.Tap(std::string(c.dialog) + "/Panel/CloseButton"));
        }
        ASSERT_FALSE(game.Shows(c.dialog));
    }
}

TEST_F(TapTest, AHiddenButtonCannotBeTapped) {
    // In a closed dialog.
    ASSERT_FALSE(game.Shows("SettingsPopup"));
    EXPECT_FALSE(game.Tap("SettingsPopup/Panel/CloseButton"));
    EXPECT_FALSE(game.Shows("SettingsPopup"));

    // Put away inside a dialog that is shown: the sign-in offer has one answer, not two.
    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("SignInButton"));
    ASSERT_TRUE(game.Shows("SignInPopup"));
    ASSERT_FALSE(game.Shows("SignInPopup/Panel/Button1"));
    std::size_t before = Reactions();
    EXPECT_FALSE(game.Tap("SignInPopup/Panel/Button1"));
    EXPECT_EQ(game.TapAt(CentreOf("SignInPopup/Panel/Button1")), &game.Find("SignInPopup/Panel/Backing"));
    EXPECT_EQ(Reactions(), before);
    EXPECT_TRUE(game.Shows("SignInPopup"));
}

TEST_F(TapTest, APointReachesTheTopmostButtonThere) {
    EXPECT_EQ(game.TapAt(CentreOf("FruitsCounter")), &game.Find("FruitsCounter")) << "not its icon or its text";

    // The sign-in offer over the settings: both dims and the settings' privacy button lie under the
    // sign-in answer.
    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("SignInButton"));
    Vec2 privacy = CentreOf("PrivacyButton");
    std::size_t urls = game.system.openedUrls.size();
    EXPECT_EQ(game.TapAt(privacy), &game.Find("SignInPopup/Panel/Button0"));
    EXPECT_EQ(game.system.openedUrls.size(), urls) << "the privacy page did not open";
    EXPECT_FALSE(game.Shows("SignInPopup")) << "the sign-in answer closed its dialog";
    // The answer opened the account form over the settings; Back closes it and leaves the settings.
    ASSERT_TRUE(game.Back());
    // With the offer gone, the same point reaches the settings again.
    EXPECT_EQ(game.TapAt(privacy), &game.Find("PrivacyButton"));
    EXPECT_EQ(game.system.openedUrls.size(), urls + 1);
}

}  // namespace
