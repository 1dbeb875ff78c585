/*
 * Checks the sounds SoundSynthesizer makes: which names it knows, and whether the 16-bit samples
 * from Render are loud enough, keep headroom, and start and stop quietly. Effects and music share
 * one parameterised test, which the music leaves early because its loop is judged in a test of its
 * own. Samples are interleaved by channel, so the next moment on the same channel is two entries
 * further on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/sdl/SoundSynthesizer.h"

namespace {

// Indices count interleaved entries, and the end is exclusive; an empty range gives 0. Working in
// int lets -32768 become 32768, which 16 bits cannot hold.
int Peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak;
}

// Every clip the game plays by name, and the music.
const char* const kGameClips[] = {"Popup", "Srprise", "Notification", "Cash", "Collect", "Paper", "Rewarded",
                                  "Boost", "Upgrade", "SpinWheel", "SpinWin", "Yawning", "bag_blast", "flight_tap"};

TEST(SoundSynthesizer, EveryClipTheGamePlaysIsBuiltIn) {
    for (const char* name : kGameClips) {
        EXPECT_TRUE(SoundSynthesizer::IsBuiltIn(name)) << name;
    }
    EXPECT_TRUE(SoundSynthesizer::IsBuiltIn(SoundSynthesizer::kMusic));
    EXPECT_FALSE(SoundSynthesizer::IsBuiltIn("popup")) << "names are case-sensitive";
    EXPECT_TRUE(SoundSynthesizer::Render("NoSuchClip").empty());
}

class Clips : public testing::TestWithParam<std::string> {};

TEST_P(Clips, AreAudibleStereoWithoutClippingOrClicks) {
    std::vector<std::int16_t> samples = SoundSynthesizer::Render(GetParam());
    ASSERT_FALSE(samples.empty());
    ASSERT_EQ(samples.size() % SoundSynthesizer::kChannels, 0u);
    int peak = Peak(samples, 0, samples.size());
    // With integer division the peak must lie strictly between 3276 and 29490.
    EXPECT_GT(peak, 32767 / 10) << "audible";
    EXPECT_LT(peak, 32767 * 9 / 10) << "headroom below full scale";
    if (GetParam() == SoundSynthesizer::kMusic) {
        // The music runs on into its own start, so quiet ends and the two-second limit do not
        // apply to it.
        return;
    }
    // The first and last millisecond are near silence: the clip starts and stops without a click.
    std::size_t edge = SoundSynthesizer::kSampleRate / 1000 * SoundSynthesizer::kChannels;
    // Only the opening frame, one entry for each channel, is held to an eighth of the peak. The
    // whole closing millisecond must stay under a twentieth.
    EXPECT_LT(Peak(samples, 0, 2), peak / 8);
    EXPECT_LT(Peak(samples, samples.size() - edge, samples.size()), peak / 20);
    double seconds = samples.size() / double(SoundSynthesizer::kSampleRate * SoundSynthesizer::kChannels);
    EXPECT_LT(seconds, 2.0) << "effects are short";
}

// The names come from the synthesizer's own list, so a clip added there is tested too. Each must
// also be valid as a test name.
INSTANTIATE_TEST_SUITE_P(BuiltIn, Clips, testing::ValuesIn(SoundSynthesizer::ClipNames()),
    [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SoundSynthesizer, TheMusicLoopJoinsItsStartWithoutAJump) {
    std::vector<std::int16_t> music = SoundSynthesizer::Render(SoundSynthesizer::kMusic);
    ASSERT_GT(music.size(), 4u);
    double seconds = music.size() / double(SoundSynthesizer::kSampleRate * SoundSynthesizer::kChannels);
    EXPECT_GT(seconds, 5.0);
    // Across the seam the wave moves no more than it does between neighbouring samples elsewhere.
    int largestStep = 0;
    for (std::size_t i = 2; i < music.size(); i += 2) {
        // Two entries back is the previous sample of the same channel; one entry back would
        // compare left with right.
        largestStep = std::max(largestStep, std::abs(music[i] - music[i - 2]));
    }
    for (std::size_t channel = 0; channel < 2; ++channel) {
        // The first frame follows the last when the loop restarts, so this is the step heard at
        // the seam.
        int seam = std::abs(music[channel] - music[music.size() - 2 + channel]);
        EXPECT_LE(seam, largestStep + 1);
    }
    // Both channels carry sound, panned apart.
    EXPECT_NE(music[1000], music[1001]);
}


}  // namespace
