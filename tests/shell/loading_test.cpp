/*
 * Drives a splash scene frame by frame and checks the timing, text and fill of its loading bar.
 * The fixture registers a splash with the bar and an empty game scene; the first test runs until
 * the game scene is active, the second samples the fill at chosen frames. Both measure from the
 * frame in which the bar's asyncOperation first appears, not from the start of the scene.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Text.h"
#include "shell/Loading.h"
#include "shell/StartupExit.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A splash with a two-second bar in front of an empty playing scene.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        scenes.Register("Splash", [this](Scene& scene) {
            Node* bar = scene.CreateNode("Bar");
            loading = bar->AddComponent<Loading>();
            loading->loadingTime = 2.0f;
            loading->progressText = bar->AddChild("Percent")->AddComponent<Text>();
            loading->progressFill = bar->AddChild("Fill")->AddComponent<Image>();
            loading->progressFill->fillAmount = 0.0f;
            bar->AddComponent<StartupExit>();
        });
        scenes.Register("Game", [](Scene& scene) { scene.CreateNode("Tree"); });
        scenes.LoadScene("Splash");
        scenes.Frame(kFrame);
    }

    bool InGame() const { return scenes.activeScene()->name() == "Game"; }

    SceneManager scenes;
    // Set by the Splash builder and owned by that scene's node, so it must not be used once the
    // game scene has taken over.
    Loading* loading = nullptr;
};

TEST_F(LoadingTest, ATwoSecondBarCountsToNinetyNinePercentAndLetsTheGameInAfterTwoSeconds) {
    std::vector<std::string> texts;
    double loadingSince = -1.0;
    double seconds = 0.0;
    // The five-second cap turns a bar that never finishes into a failed check instead of an
    // endless loop.
    while (!InGame() && seconds < 5.0) {
        scenes.Frame(kFrame);
        seconds += kFrame;
        if (InGame()) {
            break;
        }
        if (!loading->asyncOperation) {
            continue;
        }
        if (loadingSince < 0.0) {
            loadingSince = seconds;
        }
        // Records a text only when it changes, so the list holds the sequence of percentages
        // shown.
        if (texts.empty() || texts.back() != loading->progressText->text) {
            texts.push_back(loading->progressText->text);
        }
    }
    ASSERT_TRUE(InGame());
    ASSERT_GE(loadingSince, 0.0);
    double loadingSeconds = seconds - loadingSince;
    // The bar takes its full two seconds: the scene comes with the frame that completes them.
    EXPECT_GE(loadingSeconds, 2.0 - 1e-9);
    // One frame of slack, as a scene change can only fall on a frame; the 1e-9 absorbs rounding
    // from summing 1/60 many times.
    EXPECT_LE(loadingSeconds, 2.0 + kFrame + 1e-9);
    EXPECT_EQ(texts.front(), "0%");
    EXPECT_EQ(texts.back(), "99%");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "100%"), 0);
}

TEST_F(LoadingTest, TheBarOpensAtFifteenPercentAndThenFollowsTheTime) {
    while (!loading->asyncOperation) {
        scenes.Frame(kFrame);
    }
    // Frames since the bar began, and the fill expected after them.
    struct Step {
        int frames;
        float fill;
    };
    // The fill is time over two seconds, but at least 0.15. Frame 12 would give 0.2 / 2 = 0.10 and
    // is held at 0.15; frame 18 reaches 0.3 / 2 = 0.15 by itself; frame 30 gives 0.25 and frame 90
    // gives 0.75.
    const Step steps[] = {{12, 0.15f}, {17, 0.15f}, {18, 0.15f}, {30, 0.25f}, {90, 0.75f}};
    int done = 0;
    for (const Step& step : steps) {
        // The step numbers are totals, so only the difference is run: 12 frames, then 5, then 1,
        // and so on.
        for (; done < step.frames; ++done) {
            scenes.Frame(kFrame);
        }
        EXPECT_NEAR(loading->progressFill->fillAmount, step.fill, 1e-5) << step.frames << " frames";
    }
}

}  // namespace
