/*
 * Plays the introduction pages and the tutorial hints that follow them, as a new player meets
 * them. FirstStart clears the saved flag and starts the game. Taps and swipes then turn pages, and
 * the tests read the controller's page number, the dots, the page positions and the reported
 * visits. Pages count from 0 in the controller and in the reports, but from 1 in node names. Time
 * passes only through the harness, so each step needs a run before its result is looked for.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/Layout.h"
#include "hub/GameManager.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "world/BarrierController.h"
#include "world/OnboardingController.h"

namespace {

// The page tests use this as a node path. The saved flag has the same text as its key but is
// written out separately, so renaming the node must not change the key.
constexpr const char* kPages = "OnBoardingScreen";
constexpr const char* kNext = "OnBoardingScreen/NextButton";
constexpr const char* kSkip = "OnBoardingScreen/SkipButton";
// Long enough for a page turn or an entrance to finish, since positions and lines of text are
// checked at rest.
constexpr double kSettle = 1.0;

// A first start: the introduction's pages not yet seen.
void FirstStart(GameHarness& game) {
    // Must be written before the start, because that is when the pages decide whether to show.
    // After they have shown, the flag reads 1.
    game.store.SetInt("OnBoardingScreen", 0);
    game.StartGame();
}

class OnboardingTest : public ::testing::Test {
protected:
    GameHarness game;

    // Looked up again on each call, so no reference is kept across a restart of the game.
    OnboardingController& pages() { return *game.Find(kPages).GetComponent<OnboardingController>(); }

    // The page visits reported so far, as "name class".
    std::vector<std::string> Visits() const {
        std::vector<std::string> visits;
        for (const AnalyticsEvent& event : game.Events("screen_view")) {
            std::string name = GameHarness::Parameter(event, "screen_name");
            // A search that may match only at position 0 is a prefix test. It drops the visits of
            // other screens, which share the same event name.
            if (name.rfind("Onboarding", 0) == 0) {
                visits.push_back(name + " " + GameHarness::Parameter(event, "screen_class"));
            }
        }
        return visits;
    }

    // Where a page's speech box stands across the screen: 0 for the page in view.
    float PageX(int page) { return game.Find("Pages/Page" + std::to_string(page + 1)).localPosition().x; }
};

TEST_F(OnboardingTest, TheFirstStartShowsThePagesOnceAndTheNextStartNone) {
    FirstStart(game);
    game.Run(kSettle);
    ASSERT_TRUE(game.Shows(kPages));
    EXPECT_EQ(game.store.GetInt("OnBoardingScreen"), 1);
    EXPECT_EQ(Visits(), std::vector<std::string>{"Onboarding0 FirstOnboarding"});
    EXPECT_TRUE(game.Shows("Pages/Page1/MessageBox/Line1")) << "the first line has played in";
    EXPECT_FALSE(game.Tap("Footer/BoostButton")) << "the tree behind the pages takes no tap";

    // The flag left by the first start has to carry over the restart for the pages to stay away.
    game.Restart();
    game.StartGame();
    game.Run(kSettle);
    EXPECT_FALSE(game.Shows(kPages));
}

// The router's rule: at most a second, at least 0.09 of the width, mainly sideways.
TEST_F(OnboardingTest, ASwipeTurnsThePageOnlyWhenItIsQuickFarAndSideways) {
    struct Case {
        const char* what;
        Vec2 travel;  // in widths of the screen
        double seconds;
        int pageAfter;
    } cases[] = {
        {"a fifth of the width leftwards in half a second", {-0.2f, 0.0f}, 0.5, 1},
        {"the same taking a second and a half", {-0.2f, 0.0f}, 1.5, 0},
        {"more up than sideways", {-0.2f, 0.3f}, 0.5, 0},
        {"rightwards on the first page", {0.2f, 0.0f}, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own game: the first one turns to page 1, and the last one is about a
        // rightward swipe on page 0.
        GameHarness fresh;
        FirstStart(fresh);
        fresh.Run(kSettle);
        Vec2 from = Layout::kCentre;
        // Both parts of the travel are scaled by the width, so they compare directly. In the third
        // case, 0.3 widths upwards outweigh 0.2 sideways, and the page stays although the swipe is
        // quick and far enough.
        Vec2 to{from.x + c.travel.x * Layout::kScreen.x, from.y + c.travel.y * Layout::kScreen.x};
        fresh.Swipe(from, to, c.seconds);
        fresh.Run(kSettle);
        EXPECT_EQ(fresh.Find(kPages).GetComponent<OnboardingController>()->currentPage(), c.pageAfter);
    }
}

TEST_F(OnboardingTest, NextWalksThePagesAndTheFifthOpensTheInformationScreen) {
    FirstStart(game);
    game.Run(kSettle);
    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(game.Tap(kNext));
        game.Run(kSettle);
        EXPECT_EQ(pages().currentPage(), page);
        EXPECT_FLOAT_EQ(PageX(page), 0.0f) << "the page in view stands in the middle";
        EXPECT_TRUE(game.Shows("LitDot" + std::to_string(page + 1)));
        // Only the current page's dot is lit: after the first tap, LitDot2 shows and LitDot1 is
        // gone.
        EXPECT_FALSE(game.Shows("LitDot" + std::to_string(page)));
    }
    EXPECT_EQ(Visits().back(), "Onboarding4 FirstOnboarding");
    // One visit is reported at the start and one for each of the four turns, so a page reported
    // twice would fail here.
    EXPECT_EQ(Visits().size(), 5u);

    ASSERT_TRUE(game.Tap(kNext));
    game.Run(kSettle);
    EXPECT_FALSE(game.Shows(kPages));
    EXPECT_TRUE(game.Shows("InfoScreen"));
    // The controller can still be asked while its screen is hidden. Its number stays at 4, so the
    // last tap opened the next screen without counting a sixth page.
    EXPECT_EQ(pages().currentPage(), 4) << "the fifth page turns no further";
}

TEST_F(OnboardingTest, ThePageDotsAreRoundPictures) {
    FirstStart(game);
    game.Run(kSettle);
    for (int page = 1; page <= 5; ++page) {
        for (const char* kind : {"Dot", "LitDot"}) {
            std::string name = std::string(kPages) + "/" + kind + std::to_string(page);
            SCOPED_TRACE(name);
            const Image& dot = game.ImageOf(name);
            // Stops here on an empty name, since the path below is built from it.
            ASSERT_FALSE(dot.sprite.empty()) << "a plain rectangle is a square";
            // Reads the picture from the source tree. A missing file gives an empty text, so the
            // search for a circle fails and names the sprite.
            std::ifstream file(std::filesystem::path(QF_SOURCE_DIR) / "assets" / "art" / (dot.sprite + ".svg"));
            std::stringstream svg;
            svg << file.rdbuf();
            EXPECT_NE(svg.str().find("<circle"), std::string::npos) << dot.sprite << " draws a disc";
        }
    }
}

TEST_F(OnboardingTest, SkipAndBackCloseThePagesAndTheSettingsOpenThemWhereTheyWereLeft) {
    FirstStart(game);
    game.Run(kSettle);
    ASSERT_TRUE(game.Tap(kNext));
    game.Run(kSettle);
    ASSERT_TRUE(game.Tap(kSkip));
    EXPECT_FALSE(game.Shows(kPages));
    EXPECT_EQ(game.Events("SkipOnboarding").size(), 1u);
    EXPECT_TRUE(game.Tap("Footer/BoostButton")) << "the tree takes taps again";
    // Closes what the boost button opened, so that the settings button can be reached next.
    ASSERT_TRUE(game.Back());

    ASSERT_TRUE(game.Tap("SettingsButton"));
    game.Run(kSettle);
    ASSERT_TRUE(game.Tap("SettingsPopup/Panel/HelpButton"));
    game.Run(kSettle);
    EXPECT_TRUE(game.Shows(kPages));
    EXPECT_FALSE(game.Shows("SettingsPopup"));
    // The pages open where Skip left them, on the second page, and not at the beginning.
    EXPECT_EQ(pages().currentPage(), 1);
    // The class tells a visit from the settings apart from one on the first start, while the page
    // number in the name stays the same.
    EXPECT_EQ(Visits().back(), "Onboarding1 HelpOnboarding");

    EXPECT_TRUE(game.Back());
    EXPECT_FALSE(game.Shows(kPages));
    // Back is reported as a skip, just like the Skip button, which brings the count to 2.
    EXPECT_EQ(game.Events("SkipOnboarding").size(), 2u);
}

// A new game played past the pages: each hint appears once the step before it allows and goes
// with its own step, through the lift and the silo to the first fairy's seat.
TEST_F(OnboardingTest, ANewGameLeadsFromTheSlothToTheFirstFairyByItsHints) {
    FirstStart(game);
    game.Run(kSettle);
    ASSERT_TRUE(game.Tap(kSkip));
    EXPECT_TRUE(game.Shows("Tutorial_1")) << "only the sloth's hint: the tree has no branch yet";

    ASSERT_TRUE(game.Tap("UnlockCashButton"));
    // Waits out both phases of the barrier, waking and disappearing, and a margin, before the
    // branch and its hint are looked for.
    game.Run(BarrierController::kWakeUpSeconds + BarrierController::kDisappearSeconds + kSettle);
    EXPECT_TRUE(GameManager::IsDoneTutorial(1));
    EXPECT_TRUE(game.Shows("Branch/Tutorial_2"));
    EXPECT_FALSE(game.Shows("Tutorial_3"));

    ASSERT_TRUE(game.Tap("Branch/WalkArea"));
    EXPECT_TRUE(GameManager::IsDoneTutorial(2));
    EXPECT_FALSE(game.Shows("Branch/Tutorial_2"));
    // The waits from here on let fruit travel: from the branch into its box, then down by lift,
    // then through the silo. Each hint depends on the fruit moved by the step before, so the taps
    // can't be reordered.
    game.Run(20.0);
    ASSERT_TRUE(game.Shows("Tutorial_3")) << "the box holds fruit for the lift";

    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    EXPECT_TRUE(GameManager::IsDoneTutorial(3));
    game.Run(30.0);
    ASSERT_TRUE(game.Shows("Tutorial_4")) << "the lift has brought fruit down";

    ASSERT_TRUE(game.Tap("Silo/SiloBuilding"));
    EXPECT_TRUE(GameManager::IsDoneTutorial(4));
    EXPECT_FALSE(game.Shows("Tutorial_4"));
    game.Run(30.0);
    EXPECT_TRUE(game.Shows("Branch/Tutorial_5")) << "the silo has sold fruit: the first fairy's seat is next";

    std::vector<std::string> steps;
    for (const AnalyticsEvent& event : game.Events("tutorial")) {
        steps.push_back(GameHarness::Parameter(event, "action_name"));
    }
    // The fifth hint shows but its step is not taken, so four steps are reported, each once and in
    // order.
    EXPECT_EQ(steps, (std::vector<std::string>{"Step1", "Step2", "Step3", "Step4"}));
}

TEST_F(OnboardingTest, TheServerSwitchTakesThePointerOffTheHints) {
    game.store.SetString("TAP_ANIMATION_STATUS", "off");
    FirstStart(game);
    game.Run(kSettle);
    ASSERT_TRUE(game.Tap(kSkip));
    ASSERT_TRUE(game.Shows("Tutorial_1"));
    EXPECT_FALSE(game.Shows("Tutorial_1/Arrow"));
    EXPECT_TRUE(game.Shows("Tutorial_1/Text"));

    game.store.SetString("TAP_ANIMATION_STATUS", "on");
    // Hiding and showing the hint makes it read the switch again. Writing the new value alone is
    // not expected to bring the pointer back.
    game.Find("Tutorial_1").SetActive(false);
    game.Find("Tutorial_1").SetActive(true);
    EXPECT_TRUE(game.Shows("Tutorial_1/Arrow")) << "a value fetched during the run counts at the next showing";
}

}  // namespace
