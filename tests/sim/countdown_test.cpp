#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HeadlessGame.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "managers/ManagerController.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"

namespace {

// What a fairy's skill showed and kept after each stretch of a headless run.
struct Watched {
    std::vector<std::string> texts;
    std::vector<int> remaining;
    std::vector<ManagerState> states;
    int firstValue = 0;
    std::int64_t framesRun = 0;
    std::int64_t framesPassed = 0;
};

// Frames of 1/60 s in each stretch: the first ones end inside the boost's seconds, then the
// boost ends, the cool-down runs a long stretch, and ends.
const std::vector<double> kStretches = {0.5, 1.0, 3.25, 10.0, 20.0, 100.0, 200.0};

Watched Watch(bool everyFrame) {
    Watched watched;
    std::string error;
    std::optional<Configuration> tuning =
        Configuration::Load(std::string(QF_SOURCE_DIR) + "/assets/config/configuration.json", &error);
    EXPECT_TRUE(tuning) << error;
    if (!tuning) {
        return watched;
    }
    HeadlessGame game(*tuning, 5, std::string(QF_SOURCE_DIR) + "/assets/pages");
    EXPECT_TRUE(game.Launch());
    EXPECT_EQ(game.Developer("add-branch 1"), "");
    EXPECT_EQ(game.Developer("hire kitchen 0 0 2"), "");
    game.Run(1.0);
    game.everyFrame = everyFrame;
    ManagerController& slot = *ProductionChain::Instance().kitchenController.at(0)->managerController;
    slot.ManagerActivate("MainScreen");
    const ManagerProfile* fairy = slot.managerProfile();
    EXPECT_NE(fairy, nullptr);
    if (fairy == nullptr) {
        return watched;
    }
    watched.firstValue = fairy->remainingTime;
    const std::int64_t runBefore = game.framesRun();
    const std::int64_t passedBefore = game.framesPassed();
    for (double stretch : kStretches) {
        game.Run(stretch);
        watched.texts.push_back(slot.timeText->text);
        watched.remaining.push_back(slot.managerProfile()->remainingTime);
        watched.states.push_back(slot.managerProfile()->state);
    }
    watched.framesRun = game.framesRun() - runBefore;
    watched.framesPassed = game.framesPassed() - passedBefore;
    return watched;
}

// The countdown's time left, in the record and on the screen, is the same after a stretch whose
// frames were passed over as after running each of them, in the middle of its seconds too; and
// passing over them runs next to none.
TEST(CountdownTest, TheTimeShownAndKeptIsTheSameWhetherTheFramesRanOrWerePassedOver) {
    const Watched every = Watch(true);
    const Watched passing = Watch(false);
    ASSERT_EQ(every.texts.size(), kStretches.size());
    ASSERT_GT(every.firstValue, 15);
    // A second is taken off on every sixtieth frame after the press.
    const std::vector<int> frames = {30, 90, 285, 885};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int expected = every.firstValue - frames[i] / 60;
        EXPECT_EQ(every.remaining[i], expected) << "after stretch " << i;
        EXPECT_EQ(every.texts[i], GameUtilities::DateTime::Convert(expected)) << "after stretch " << i;
        EXPECT_EQ(every.states[i], ManagerState::Boosting);
    }
    EXPECT_EQ(every.states[5], ManagerState::Cooldown);
    EXPECT_EQ(every.states.back(), ManagerState::Ready);
    EXPECT_EQ(every.texts.back(), "");

    EXPECT_EQ(passing.texts, every.texts);
    EXPECT_EQ(passing.remaining, every.remaining);
    EXPECT_EQ(passing.states, every.states);
    EXPECT_EQ(passing.framesRun + passing.framesPassed, every.framesRun);
    EXPECT_LT(passing.framesRun * 20, every.framesRun) << "the seconds of the countdown do not keep frames due";
}

}  // namespace
