/*
 * Plays the start-up from the first scene through the intro and the splash with its loading bar
 * into the playing scene, and checks what a player would have seen on the way. StartFresh runs the
 * frames and notes the state after each one; the tests then judge those notes: durations, bar
 * texts, fills and the order of the reported screens. A save has to be seeded before StartFresh,
 * since the start-up ends in a scene that shows the saved values.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/Scenes.h"
#include "platform/engine/Image.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "shell/IntroController.h"
#include "shell/Loading.h"

namespace {

// What the player saw of the start-up, frame by frame, until the playing scene came.
struct Passage {
    // Overwritten on each frame of the intro, so what stays is the scene's time when it was last
    // seen; splashSeconds works the same way.
    double introSeconds = 0.0;
    double splashSeconds = 0.0;
    int sleepTimeout = 0;
    float loadingTime = 0.0f;
    std::vector<std::string> percentTexts;
    std::vector<float> fills;
};

// Gives up after 1200 frames, so a start-up that gets stuck ends in a failed assertion on the
// scene name instead of an endless loop.
Passage StartFresh(GameHarness& game) {
    Passage passage;
    game.scenes().LoadScene(kFirstScene);
    for (int frame = 0; frame < 60 * 20 && game.sceneName() != "Game"; ++frame) {
        game.Frame();
        if (game.sceneName() == "Intro") {
            passage.introSeconds = game.scene().time();
            passage.sleepTimeout = game.scenes().screenSleepTimeout;
        } else if (game.sceneName() == "Splash") {
            passage.splashSeconds = game.scene().time();
            Loading* loading = game.scene().FindObjectOfType<Loading>();
            passage.loadingTime = loading->loadingTime;
            passage.percentTexts.push_back(loading->progressText->text);
            passage.fills.push_back(loading->progressFill->fillAmount);
        }
    }
    game.Frame();  // the playing scene starts
    return passage;
}

std::vector<std::string> ScreenVisits(const GameHarness& game) {
    std::vector<std::string> visits;
    for (const AnalyticsEvent& event : game.Events("screen_view")) {
        visits.push_back(GameHarness::Parameter(event, "screen_name"));
    }
    return visits;
}

TEST(Startup, FreshStartPassesIntroSplashAndLoadingBarIntoTheGameOnTime) {
    GameHarness game;
    Passage passage = StartFresh(game);

    ASSERT_EQ(game.sceneName(), "Game");
    EXPECT_EQ(passage.sleepTimeout, IntroController::kScreenSleepSeconds);
    // The last frame the intro was seen ends its 3.5 s; the splash comes with the next one.
    EXPECT_GE(passage.introSeconds + kPlayTimeTolerance, IntroController::kShowSeconds);
    // The intro can end only on a frame boundary, so it may overrun by up to one frame.
    EXPECT_LE(passage.introSeconds, IntroController::kShowSeconds + GameHarness::kFrame + kPlayTimeTolerance);
    // The bar takes its full time, however quickly the scene behind it loaded, and not much more.
    EXPECT_GE(passage.splashSeconds + kPlayTimeTolerance, passage.loadingTime);
    EXPECT_LE(passage.splashSeconds, passage.loadingTime + 3 * GameHarness::kFrame);

    ASSERT_FALSE(passage.percentTexts.empty());
    EXPECT_EQ(passage.percentTexts.front(), "0%");
    EXPECT_EQ(passage.percentTexts.back(), "99%");
    std::vector<int> percents;
    for (const std::string& text : passage.percentTexts) {
        // stoi stops at the percent sign: "42%" gives 42.
        percents.push_back(std::stoi(text));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    EXPECT_TRUE(std::is_sorted(passage.fills.begin(), passage.fills.end())) << "the bar never shrinks";
    auto firstFullFifteen = std::find_if(percents.begin(), percents.end(), [](int percent) { return percent >= 15; });
    // Texts and fills are pushed in the same frame, so one index serves both. The opening "0%"
    // puts at least one entry before the first 15, which keeps before - 1 in range.
    std::size_t before = static_cast<std::size_t>(firstFullFifteen - percents.begin());
    EXPECT_FLOAT_EQ(passage.fills[before - 1], 0.15f) << "below 15 % the bar keeps the part it opened with";
    EXPECT_GT(passage.fills.back(), 0.98f);

    EXPECT_EQ(ScreenVisits(game), (std::vector<std::string>{"BlackSplash", "GreenSplash", "MainScreen"}));
}

TEST(Startup, TheGameOpensOnTheSavedWorldAfterTheStartUp) {
    GameHarness game;
    game.SeedSave([](Database& database) {
        database.cash = 1500.0;
        database.diamond = 7;
        // The first branch keeps its default floor. These two and two other pieces make the four
        // children counted at the end.
        database.restaurant[0].kitchen.resize(2);
        database.restaurant[0].kitchen[1].floor = 1;
        database.restaurant[0].idleCash = 12.0;
    });
    StartFresh(game);

    ASSERT_EQ(game.sceneName(), "Game");
    EXPECT_EQ(game.TextOf("FruitsCounter/Value").text, "1.5K");
    EXPECT_EQ(game.TextOf("HoneyCrystalsCounter/Value").text, "7");
    EXPECT_EQ(game.TextOf("IdleRateCounter/Value").text, "12/s") << "the saved idle income is shown, not recomputed";
    EXPECT_EQ(game.Find("KitchenContent").childCount(), 4u);
}

}  // namespace
