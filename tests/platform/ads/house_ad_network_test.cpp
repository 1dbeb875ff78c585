/*
 * Drives the rewarded-video network through its clips and checks when it pays, when it merely
 * closes, and which keys, fill rates and settings it takes. The fixture offers the network a stage
 * in a bare scene, with a template that builds the clip view. Frames of the scene move the
 * countdown, the clip reports it through a callback, and the network's two events go into a
 * journal whose exact order the tests compare. The tests of fill, key, diagnostics and settings
 * build a network of their own and need no frames.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/HouseAdClip.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kKey = "5f3a9c1e";

// A bare scene whose stage builds a plain clip view, and a journal of the network's events.
class HouseAdNetworkTest : public ::testing::Test {
public:
    LogCapture log;
    std::vector<std::string> events;
    // Starts at -1, which no countdown shows, so a callback that never ran cannot pass for one
    // that reported 0.
    double shownSecondsLeft = -1.0;
    double shownPlayed = -1.0;
    // Clips of 5 seconds and a fill rate of 1, so a video is ready whenever a test asks; 7 seeds
    // the draws.
    HouseAdNetwork network{{5.0, 1.0}, 7};
    // Declared last and so destroyed first: a clip still on the scene can report its end while the
    // network and the journal exist.
    std::unique_ptr<Scene> scene;

    void SetUp() override {
        network.onRewardedVideoEarned.Subscribe([this](const std::string&) { events.push_back("earned"); });
        network.onRewardedVideoClosed.Subscribe([this] { events.push_back("closed"); });
        network.Init(kKey);
        BuildScene();
    }

    // A new playing scene, which offers its stage as every build of the game's scene does.
    void BuildScene() {
        // The assignment destroys the previous scene together with a clip on it, so that clip's
        // closed event comes before the new stage is offered.
        scene = std::make_unique<Scene>("Play");
        network.OfferStage(scene->root(), Template([this](Node& parent) {
                               Node* view = parent.AddChild("Clip");
                               auto* clip = view->AddComponent<HouseAdClip>();
                               clip->showCountdown = [this](double secondsLeft, double played) {
                                   shownSecondsLeft = secondsLeft;
                                   shownPlayed = played;
                               };
                               return view;
                           }));
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene->Frame(kFrame);
        }
    }
    // Rounds to the nearest frame, because 1/60 has no exact binary form and cutting off could
    // lose a frame. 5.0 s has to be 300 frames, or a clip would not reach its end.
    void Run(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
    Node* ClipView() const { return scene->FindNode("Clip"); }
};

TEST_F(HouseAdNetworkTest, TheCountdownPaysAtItsEndAndNotBefore) {
    ASSERT_TRUE(network.IsRewardedVideoAvailable());
    network.ShowRewardedVideo();
    ASSERT_NE(ClipView(), nullptr);
    EXPECT_EQ(shownSecondsLeft, 5.0);
    EXPECT_EQ(shownPlayed, 0.0);

    // A 5 second clip lasts 300 frames, so 299 leave one frame, 1/60 s. The remainder is compared
    // with a tolerance, since many steps of an inexact 1/60 can gather rounding error.
    Frames(299);
    EXPECT_TRUE(events.empty()) << "one frame before its end the clip has not paid";
    EXPECT_TRUE(network.showing());
    EXPECT_NEAR(shownSecondsLeft, kFrame, 1e-9);

    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"earned", "closed"}));
    EXPECT_EQ(shownPlayed, 1.0);
    EXPECT_FALSE(network.showing());
    EXPECT_EQ(ClipView(), nullptr) << "the view leaves the scene with the clip";

    Run(10.0);
    EXPECT_EQ(events.size(), 2u) << "an ended clip never pays again";
}

// The ways a clip leaves the screen before its end; none of them pays.
struct EarlyEnd {
    const char* name;
    // Gets the fixture itself, whose members are public so that a way of ending can reach the view
    // or replace the scene.
    std::function<void(HouseAdNetworkTest&)> end;
};

class HouseAdNetworkEarlyEnd : public HouseAdNetworkTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(HouseAdNetworkEarlyEnd, PaysNothingAndClosesOnce) {
    network.ShowRewardedVideo();
    Run(2.0);
    GetParam().end(*this);
    // Three seconds of the clip were left, so ten more would bring the reward if anything were
    // still counting.
    Run(10.0);
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    EXPECT_FALSE(network.showing());
    EXPECT_EQ(network.secondsLeft(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HouseAdNetworkEarlyEnd,
    ::testing::Values(
        EarlyEnd{"ClosedByThePlayer",
                 [](HouseAdNetworkTest& t) {
                     t.ClipView()->GetComponent<HouseAdClip>()->Close();
                     // The view is looked for after one more frame, so the test does not demand
                     // that Close removes it on the spot.
                     t.scene->Frame(kFrame);
                     EXPECT_EQ(t.ClipView(), nullptr);
                 }},
        EarlyEnd{"ViewDestroyed", [](HouseAdNetworkTest& t) { t.ClipView()->Destroy(); }},
        // A scene change or the game closing: the scene goes with the clip on it.
        EarlyEnd{"SceneEnded", [](HouseAdNetworkTest& t) { t.BuildScene(); }}),
    [](const ::testing::TestParamInfo<EarlyEnd>& info) { return std::string(info.param.name); });

TEST_F(HouseAdNetworkTest, AClipCutOffByASceneChangePaysNothingAndTheNextSceneShowsTheNext) {
    network.ShowRewardedVideo();
    // 4.9 s is 294 of the 300 frames, so the clip is cut off six frames before it would have paid.
    Run(4.9);
    BuildScene();
    EXPECT_EQ(events, std::vector<std::string>{"closed"});

    ASSERT_TRUE(network.IsRewardedVideoAvailable());
    network.ShowRewardedVideo();
    ASSERT_NE(ClipView(), nullptr) << "the clip is built on the new scene's stage";
    // The next clip takes its full five seconds; nothing is credited from the 4.9 s already
    // watched.
    Run(5.0);
    EXPECT_EQ(events, (std::vector<std::string>{"closed", "earned", "closed"}));
}

TEST_F(HouseAdNetworkTest, PauseStopsTheCountdownAndResumeGoesOn) {
    network.ShowRewardedVideo();
    Run(1.0);
    network.OnApplicationPause(true);
    // The scene keeps running frames here, so it is the network's pause that holds the countdown,
    // not a lack of frames.
    Run(30.0);
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(network.secondsLeft(), 4.0, 1e-6);
    network.OnApplicationPause(false);
    // Four seconds were left at the pause: 3.9 s is 234 frames and the last 0.1 s is 6, together
    // the 240 that remained.
    Run(3.9);
    EXPECT_TRUE(events.empty());
    Run(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"earned", "closed"}));
}

TEST_F(HouseAdNetworkTest, ASecondShowWhileOneIsOnScreenKeepsThatOne) {
    network.ShowRewardedVideo();
    Run(2.0);
    EXPECT_TRUE(network.IsRewardedVideoAvailable()) << "the clip on screen counts as ready";
    network.ShowRewardedVideo();
    EXPECT_EQ(scene->root().GetComponentsInChildren<HouseAdClip>().size(), 1u);
    // Two seconds and three make up the first clip's five. Had the second call restarted it, two
    // seconds would still be left and the journal would be empty.
    Run(3.0);
    EXPECT_EQ(events, (std::vector<std::string>{"earned", "closed"}));
}

TEST_F(HouseAdNetworkTest, AListenerCanAskForTheNextVideoAsTheRewardComes) {
    // This request arrives before the first clip's closed event. The ended clip must no longer
    // count as on screen by then, or the request would be ignored like any second show. Each
    // reward asks again, so a third clip is playing when the test ends, and it has not paid yet.
    network.onRewardedVideoEarned.Subscribe([this](const std::string&) { network.ShowRewardedVideo(); });
    network.ShowRewardedVideo();
    Run(5.0);
    EXPECT_TRUE(network.showing()) << "the next clip plays";
    Run(5.0);
    EXPECT_EQ(events, (std::vector<std::string>{"earned", "closed", "earned", "closed"}));
}

TEST_F(HouseAdNetworkTest, WithoutAStageAShowOnlyCloses) {
    scene.reset();
    // Readiness depends on the fill and not on the stage, so a caller can be told yes and still
    // get no clip. The closed event then tells it that the show is over.
    ASSERT_TRUE(network.IsRewardedVideoAvailable());
    network.ShowRewardedVideo();
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    EXPECT_FALSE(network.showing());
    EXPECT_TRUE(log.Contains("no stage"));
}

TEST(HouseAdNetworkFill, ARateOfZeroNeverHasAVideoAndOneAlwaysHas) {
    for (double rate : {0.0, 1.0}) {
        HouseAdNetwork network({5.0, rate}, 11);
        network.Init(kKey);
        int found = 0;
        // Repeated asks can get different answers, as the next test shows, so one ask would prove
        // little about the two ends of the range.
        for (int i = 0; i < 200; ++i) {
            found += network.IsRewardedVideoAvailable() ? 1 : 0;
        }
        EXPECT_EQ(found, rate == 0.0 ? 0 : 200) << "fill rate " << rate;
    }
}

TEST(HouseAdNetworkFill, AShareDrawsBothAnswersAndTheSameSeedTheSameOnes) {
    // Each call builds a new network, so equal answers can come only from the seed. At a rate of
    // one half, 64 independent draws would all agree with a chance of 2^-63, and the fixed seed
    // keeps the result the same from run to run.
    auto draws = [](std::uint64_t seed) {
        HouseAdNetwork network({5.0, 0.5}, seed);
        network.Init(kKey);
        std::vector<bool> answers;
        for (int i = 0; i < 64; ++i) {
            answers.push_back(network.IsRewardedVideoAvailable());
        }
        return answers;
    };
    std::vector<bool> first = draws(3);
    EXPECT_EQ(first, draws(3));
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

TEST(HouseAdNetworkFill, AShowWithNoFillClosesWithoutAView) {
    LogCapture log;
    HouseAdNetwork network({5.0, 0.0}, 5);
    network.Init(kKey);
    Scene scene("Play");
    bool built = false;
    // A stage is on offer, so the lack of a video is the one thing that stops this show, and the
    // flag tells whether the template was used all the same.
    network.OfferStage(scene.root(), Template([&built](Node& parent) {
                           built = true;
                           return parent.AddChild("Clip");
                       }));
    int closed = 0;
    network.onRewardedVideoClosed.Subscribe([&closed] { ++closed; });
    network.ShowRewardedVideo();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(built);
    EXPECT_TRUE(log.Contains("no video was ready"));
}

TEST(HouseAdNetworkKey, OnlyEightLowerCaseHexDigitsStartTheNetwork) {
    struct Case {
        std::string key;
        bool accepted;
    };
    // The key with the leading space is eight characters long, so a length check alone would take
    // it, and so would a number parser that skips white space.
    for (const Case& c : {Case{"5f3a9c1e", true}, Case{"00000000", true}, Case{"5F3A9C1E", false},
                          Case{"5f3a9c1", false}, Case{"5f3a9c1e0", false}, Case{"5f3a9c1g", false},
                          Case{" 5f3a9c1", false}, Case{"", false}}) {
        LogCapture log;
        HouseAdNetwork network({5.0, 1.0}, 1);
        network.Init(c.key);
        EXPECT_EQ(network.started(), c.accepted) << '"' << c.key << '"';
        EXPECT_EQ(network.IsRewardedVideoAvailable(), c.accepted) << '"' << c.key << '"';
        EXPECT_EQ(log.Contains("is not 8 lower-case hexadecimal digits"), !c.accepted) << '"' << c.key << '"';
    }
}

TEST(HouseAdNetworkKey, ABadKeyAfterAGoodOneStopsTheVideos) {
    HouseAdNetwork network({5.0, 1.0}, 1);
    network.Init(kKey);
    network.Init("not-a-key");
    EXPECT_FALSE(network.IsRewardedVideoAvailable());
}

TEST(HouseAdNetworkDiagnostics, TheIntegrationCheckWritesOneLine) {
    LogCapture log;
    HouseAdNetwork network({7.5, 0.25}, 1);
    network.Init(kKey);
    // Counted after Init, so lines that starting the network may have logged are not taken for the
    // check's own line.
    std::size_t before = log.lines().size();
    network.ValidateIntegration();
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("started with key 5f3a9c1e, clips of 7.5 s, fill rate 0.25, no stage"),
              std::string::npos)
        << lines.back();
}

TEST(HouseAdNetworkSettings, OutOfRangeSettingsAreNamedAndReplacedByTheDefaults) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        HouseAdNetwork::Settings settings;
        bool usable;
    };
    // The limits themselves are allowed: 600 s passes and 601 does not, and the fill rate may be
    // exactly 0 or 1. NaN has cases of its own because each ordered comparison with it is false,
    // so a test for "below the minimum or above the maximum" would let it through.
    for (const Case& c : {Case{{5.0, 1.0}, true}, Case{{0.5, 0.0}, true}, Case{{600.0, 0.3}, true},
                          Case{{0.0, 1.0}, false}, Case{{-1.0, 1.0}, false}, Case{{601.0, 1.0}, false},
                          Case{{kNaN, 1.0}, false}, Case{{5.0, -0.1}, false}, Case{{5.0, 1.1}, false},
                          Case{{5.0, kNaN}, false}}) {
        EXPECT_EQ(HouseAdNetwork::Problem(c.settings).empty(), c.usable)
            << c.settings.clipSeconds << " s, fill " << c.settings.fillRate;
        LogCapture log;
        HouseAdNetwork network(c.settings, 1);
        // The default is read from a fresh Settings, so this check still holds when the default
        // length changes.
        double expected = c.usable ? c.settings.clipSeconds : HouseAdNetwork::Settings{}.clipSeconds;
        EXPECT_EQ(network.settings().clipSeconds, expected);
        EXPECT_EQ(log.Contains("the defaults are used"), !c.usable);
    }
}

}  // namespace
