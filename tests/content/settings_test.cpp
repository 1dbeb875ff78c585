/*
 * Drives the settings screen and the information screen by tapping their buttons, then looks at
 * what is shown and at what the harness recorded: sounds, analytics events, opened pages and log
 * lines. The recorded events and sounds are cleared once the game has started, so exact counts
 * refer to a test's own taps. The sign-in service is a callback on the popup, which the tests
 * replace or empty.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/InfoScreenCotroller.h"
#include "shell/SettingPopup.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.StartGame();
        // The component is fetched before the popup is opened, so tests can set its fields first.
        settings = game.Find("SettingsPopup").GetComponent<SettingPopup>();
        game.analytics.events.clear();
        game.audio->shots.clear();
    }

    // Returns an empty text when no such event was sent, because back() on an empty list is
    // undefined.
    std::string LastItem(const std::string& event) {
        return game.Events(event).empty() ? "" : GameHarness::Parameter(game.Events(event).back(), "item_name");
    }

    // Played against a server, whose pages open in the browser.
    GameHarness game{"http://127.0.0.1:8765"};
    SettingPopup* settings = nullptr;
};

TEST_F(SettingsTest, TheScreenOpensWithASoundAndReportsItsVisitAndClosing) {
    ASSERT_TRUE(game.Tap("SettingsButton"));
    EXPECT_TRUE(game.Shows("SettingsPopup"));
    // Compares the whole list, so a second sound for one tap would fail.
    EXPECT_EQ(game.audio->Heard(), (std::vector<std::string>{"Popup"}));
    ASSERT_EQ(game.Events("screen_view").size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(game.Events("screen_view")[0], "screen_class"), "Settings");

    ASSERT_TRUE(game.Tap("SettingsPopup/Panel/CloseButton"));
    EXPECT_FALSE(game.Shows("SettingsPopup"));
    ASSERT_EQ(game.Events("ClosePopup").size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(game.Events("ClosePopup")[0], "screen_name"), "Settings");
}

TEST_F(SettingsTest, TheLegalLinksOpenInTheBrowser) {
    ASSERT_TRUE(game.Tap("SettingsButton"));
    struct Case {
        const char* button;
        std::string url;
        const char* item;
    };
    // The expected pages are read from the component, so a changed address does not break the
    // test.
    const Case cases[] = {{"PrivacyButton", settings->privacyPolicy, "Privacy"},
                          {"TermsButton", settings->teramsAndUse, "Terms"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(game.Tap(c.button));
        ASSERT_FALSE(game.system.openedUrls.empty());
        EXPECT_EQ(game.system.openedUrls.back(), c.url);
        EXPECT_EQ(LastItem("Links"), c.item);
    }
}

TEST_F(SettingsTest, TheSignInOfferShowsOneButtonThatStartsThePlatformSignIn) {
    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("SignInButton"));
    EXPECT_EQ(LastItem("Links"), "Sign_In");
    EXPECT_TRUE(game.Shows("SignInPopup"));
    EXPECT_EQ(game.TextOf("SignInPopup/Panel/Header").text, "Sign In");
    EXPECT_EQ(game.TextOf("SignInPopup/Panel/Message").text,
              "Sign In with your Quillfern account to save your progress for later");
    EXPECT_TRUE(game.Shows("SignInPopup/Panel/Button0"));
    EXPECT_EQ(game.TextOf("SignInPopup/Panel/Button0/Label").text, "Sign In");
    EXPECT_FALSE(game.Shows("SignInPopup/Panel/Button1"));

    // Keeps the completion callback, so that the test can look at the screen while the sign-in is
    // still under way.
    std::function<void()> onSignedIn;
    // Set after the offer has opened, so the button has to read the service at the moment it is
    // tapped.
    settings->platformSignIn = [&](std::function<void()> done) { onSignedIn = std::move(done); };
    ASSERT_TRUE(game.Tap("SignInPopup/Panel/Button0"));
    EXPECT_FALSE(game.Shows("SignInPopup"));
    EXPECT_FALSE(game.Find("SignInPopup/Panel/Button0").activeSelf()) << "a hidden dialog puts its buttons away";
    ASSERT_TRUE(onSignedIn) << "the platform sign-in was started";
    // Starting the sign-in is not enough: the offer stays until the callback runs.
    EXPECT_TRUE(game.Shows("SignInButton"));
    onSignedIn();
    EXPECT_FALSE(game.Shows("SignInButton")) << "a signed-in player is not offered the sign-in again";
}

TEST_F(SettingsTest, WithoutASignInServiceTheOfferOnlyClosesAndSaysWhy) {
    // A build without the account service's form.
    settings->platformSignIn = {};
    // Has to exist before the taps to catch the line they write.
    LogCapture log;
    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("SignInButton"));
    ASSERT_TRUE(game.Tap("SignInPopup/Panel/Button0"));
    EXPECT_FALSE(game.Shows("SignInPopup"));
    EXPECT_TRUE(game.Shows("SignInButton"));
    EXPECT_TRUE(log.Contains("Sign-in is not available"));
}

TEST_F(SettingsTest, TheInformationScreenShowsTheTreeAndTheWorldTotal) {
    // Written before the screen opens, so the total is there when the screen asks for it.
    game.backend.database.Write("Trees/treecount", 321);
    ASSERT_TRUE(game.Tap("InfoButton"));
    // Leaves time for the total to arrive before the text is read.
    game.Run(0.1);

    EXPECT_TRUE(game.Shows("InfoScreen"));
    // No video plays on this platform: the screen is as the end of the video leaves it.
    EXPECT_TRUE(game.Shows("BigTreeIcon"));
    EXPECT_TRUE(game.Shows("PlayButton"));
    EXPECT_FALSE(game.Shows("VideoSurface"));
    EXPECT_EQ(game.TextOf("TreeTotal").text, "321 <b>REAL</b> Trees");
    ASSERT_FALSE(game.Events("screen_view").empty());
    EXPECT_EQ(GameHarness::Parameter(game.Events("screen_view").back(), "screen_name"), "InfoScreenPopup");

    const InfoScreenCotroller& info = *game.Find("InfoScreen").GetComponent<InfoScreenCotroller>();
    ASSERT_TRUE(game.Tap("VisitUsButton"));
    ASSERT_TRUE(game.Tap("TreePartnerButton"));
    // One list for both taps, so the order of the two pages is checked as well.
    EXPECT_EQ(game.system.openedUrls, (std::vector<std::string>{info.visitUsUrl, info.treePartnerUrl}));

    ASSERT_TRUE(game.Tap("InfoScreen/Panel/CloseButton"));
    EXPECT_FALSE(game.Shows("InfoScreen"));
    EXPECT_EQ(GameHarness::Parameter(game.Events("ClosePopup").back(), "screen_name"), "InfoScreenPopup");
}

}  // namespace
