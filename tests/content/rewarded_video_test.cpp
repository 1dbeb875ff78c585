/*
 * Checks when a rewarded video pays: once for a video watched to the end, at once if none is
 * available, and not at all if it is closed early or cut off by a restart. The first half scripts
 * the network and keeps one journal, where the reward callbacks and the network's own earned event
 * are written in the order they happen. The second half plays the house network's clip in the
 * scene, taps its buttons and lets time run, counting rewards.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "online/AdController.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"

namespace {

class RewardedVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.StartGame();
        // Listens after the controller, which subscribed when the scene started.
        game.ads.onRewardedVideoEarned.Subscribe([this](const std::string&) { journal.push_back("earned"); });
    }

    AdController& ads() { return AdController::Instance(); }
    // The name is captured by value, since the callback outlives this call.
    std::function<void()> Reward(const std::string& name) {
        return [this, name] { journal.push_back(name); };
    }

    GameHarness game;
    std::vector<std::string> journal;
};

TEST_F(RewardedVideoTest, TheControllerStartsTheNetworkWithTheBuildKey) {
    // The whole list is compared, so an extra call or a changed order fails, with Init expected
    // last.
    EXPECT_EQ(game.ads.calls,
              (std::vector<std::string>{"SetClientSideCallbacks", "RequestAdvertiserId", "ValidateIntegration", "Init"}));
    EXPECT_EQ(game.ads.appKey, AdController::kAppKey);
    EXPECT_TRUE(HouseAdNetwork::IsAppKey(AdController::kAppKey));
}

// How a shown video ends, and the rewards that came of it.
struct Ending {
    const char* name;
    // A pointer to member, so that each row picks which way the scripted video ends.
    void (ScriptedAdNetwork::*end)();
    std::vector<std::string> journal;
};

// Joins the shared set-up with the parameter, as TEST_P needs both.
class RewardedVideoEnding : public RewardedVideoTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RewardedVideoEnding, PaysOnlyAVideoWatchedToTheEndAndOnlyOnce) {
    ads().ShowRewardVideoAd(Reward("reward"));
    EXPECT_TRUE(game.ads.showing);
    game.Run(1.0);
    EXPECT_TRUE(journal.empty()) << "nothing is paid while the video plays";

    (game.ads.*GetParam().end)();
    // Leaves time for a late or second payment to reach the journal.
    game.Run(1.0);
    // The controller hears the reward before the journal's own listener does.
    EXPECT_EQ(journal, GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(Ways, RewardedVideoEnding,
                         ::testing::Values(Ending{"WatchedToTheEnd", &ScriptedAdNetwork::WatchToTheEnd,
                                                  {"reward", "earned"}},
                                           Ending{"ClosedEarly", &ScriptedAdNetwork::CloseEarly, {}}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(RewardedVideoTest, WithNoVideoReadyTheRewardComesBeforeTheRequestReturns) {
    game.ads.available = false;
    ads().ShowRewardVideoAd(Reward("reward"));
    // Checked before any time runs, so the reward has to be paid inside the call. "earned" is
    // absent because no video ended.
    EXPECT_EQ(journal, std::vector<std::string>{"reward"});
    EXPECT_FALSE(game.ads.showing);
    game.Run(1.0);
    EXPECT_EQ(journal, std::vector<std::string>{"reward"});
}

TEST_F(RewardedVideoTest, ARequestWithoutARewardDoesNothing) {
    for (bool available : {false, true}) {
        game.ads.available = available;
        ads().ShowRewardVideoAd(nullptr);
        game.ads.WatchToTheEnd();
        game.Run(0.5);
    }
    EXPECT_EQ(journal, std::vector<std::string>{"earned"}) << "only the network's own event, no reward";
}

TEST_F(RewardedVideoTest, ASecondRequestWhileOneShowsReplacesTheReward) {
    ads().ShowRewardVideoAd(Reward("first"));
    // A single reward is held at a time, so "first" is dropped unpaid.
    ads().ShowRewardVideoAd(Reward("second"));
    game.ads.WatchToTheEnd();
    game.Run(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"second", "earned"}));
}

TEST_F(RewardedVideoTest, PauseAndResumeAreForwardedToTheNetwork) {
    // Drops the start-up calls, so that the comparison below sees the pause and the resume alone.
    game.ads.calls.clear();
    game.scenes().Pause(true);
    EXPECT_TRUE(game.ads.paused);
    game.scenes().Pause(false);
    EXPECT_FALSE(game.ads.paused);
    EXPECT_EQ(game.ads.calls, (std::vector<std::string>{"Pause", "Resume"}));
}

TEST_F(RewardedVideoTest, ARewardOfAnEndedSessionIsNeverPaid) {
    ads().ShowRewardVideoAd(Reward("reward"));
    // The scripted network and the journal's listener carry over the restart, as "earned" below
    // shows, while the reward asked for before it is dropped.
    game.Restart();
    game.StartGame();
    game.ads.WatchToTheEnd();
    game.Run(1.0);
    EXPECT_EQ(journal, std::vector<std::string>{"earned"});
}

// The house network's clip in the real playing scene.
class HouseClipTest : public ::testing::Test {
protected:
    static constexpr const char* kClip = "HouseAdClip";

    void SetUp() override { game.StartGame(); }
    void Show() {
        AdController::Instance().ShowRewardVideoAd([this] { ++rewards; });
    }

    // Outlives the scenes, as the program's host keeps it.
    HouseAdNetwork house{{5.0, 1.0}, 3};
    // Holds the address of house, so it is declared after it and destroyed before it.
    GameHarness game{"", &house};
    int rewards = 0;
};

TEST_F(HouseClipTest, TheCloseButtonEndsTheClipWithoutAReward) {
    Show();
    game.Run(1.0);
    ASSERT_TRUE(game.Shows(kClip));
    EXPECT_EQ(game.TextOf("HouseAdClip/Panel/Countdown").text, "Reward in 4 s");
    EXPECT_TRUE(game.Tap("HouseAdClip/CloseButton"));
    // The tap is given a frame to take the clip out of the scene.
    game.Frame();
    EXPECT_EQ(game.scene().FindNode(kClip), nullptr);
    EXPECT_FALSE(house.showing());
    // 1 + 6 seconds runs past the five-second clip, so a reward still pending would show up.
    game.Run(6.0);
    EXPECT_EQ(rewards, 0);
}

TEST_F(HouseClipTest, WatchedToTheEndItPaysOnceAndCoversTheGameMeanwhile) {
    Show();
    game.Run(2.0);
    EXPECT_FALSE(game.Tap("Footer/BoostButton")) << "the game below takes no tap while the clip plays";
    EXPECT_TRUE(game.Tap("HouseAdClip/Backdrop")) << "the clip itself takes it, and does not close";
    EXPECT_TRUE(house.showing());
    // Together with the two seconds before, this reaches the full five.
    game.Run(3.0);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(game.scene().FindNode(kClip), nullptr);
    game.Run(5.0);
    EXPECT_EQ(rewards, 1);
}

TEST_F(HouseClipTest, TheBackKeyClosesTheClipFirst) {
    Show();
    game.Run(1.0);
    EXPECT_TRUE(game.Back());
    game.Run(5.0);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(house.showing());
}

TEST_F(HouseClipTest, ClosingTheGameDuringAClipPaysNothingAndTheNextSessionShowsItsOwn) {
    Show();
    // Stops a tenth of a second short of the reward, so that time carried into the next session
    // would pay it almost at once.
    game.Run(4.9);
    game.Restart();
    EXPECT_FALSE(house.showing());
    game.StartGame();
    game.Run(5.0);
    EXPECT_EQ(rewards, 0);

    Show();
    ASSERT_TRUE(game.Shows(kClip)) << "the new scene offered its own stage";
    game.Run(5.0);
    EXPECT_EQ(rewards, 1);
}

}  // namespace
