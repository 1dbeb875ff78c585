/*
 * Drives a whole game through GameHarness and checks the sound settings and the playing of
 * effects. A tap on a settings switch is followed to the audio player's channels, the switch
 * sprites, the analytics events and, across a restart, the kept choice. Effects go through the
 * SoundManager singleton and are read back from the harness's audio player, so each test starts
 * its game first.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "platform/engine/Image.h"
#include "shell/SettingPopup.h"
#include "shell/SoundManager.h"

namespace {

using Channel = AudioPlayer::Channel;

// The sprite fields pair a button with its state: on_on is the On button while the channel plays,
// on_off the same button once muted; off_off and off_on do this for the Off button.
TEST(Sound, AFirstRunPlaysWithMusicAndSoundAndOffMutesOnlyTheMusic) {
    GameHarness game;
    game.StartGame();
    const SettingPopup& settings = *game.Find("SettingsPopup").GetComponent<SettingPopup>();
    EXPECT_FALSE(game.audio->IsMuted(Channel::Music));
    EXPECT_FALSE(game.audio->IsMuted(Channel::Effects));
    EXPECT_EQ(game.audio->musicPlayed, (std::vector<std::string>{"Music"}));
    EXPECT_EQ(game.ImageOf("MusicOn").sprite, settings.on_on);
    EXPECT_EQ(game.ImageOf("MusicOff").sprite, settings.off_off);

    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("MusicOff"));

    EXPECT_TRUE(game.audio->IsMuted(Channel::Music));
    EXPECT_FALSE(game.audio->IsMuted(Channel::Effects));
    EXPECT_EQ(game.ImageOf("MusicOff").sprite, settings.off_on);
    EXPECT_EQ(game.ImageOf("MusicOn").sprite, settings.on_off);
    EXPECT_EQ(game.ImageOf("SoundOn").sprite, settings.on_on) << "the sound switch is untouched";
    SoundManager::Instance().Play("Cash");
    EXPECT_EQ(game.audio->Heard().back(), "Cash") << "effects still sound";
}

TEST(Sound, MutedMusicStaysMutedAfterARestart) {
    GameHarness game;
    game.StartGame();
    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("MusicOff"));

    game.Restart();
    game.StartGame();

    EXPECT_TRUE(game.audio->IsMuted(Channel::Music));
    EXPECT_FALSE(game.audio->IsMuted(Channel::Effects));
    // Looked up after the restart, so that the sprites compared belong to the game now running.
    const SettingPopup& settings = *game.Find("SettingsPopup").GetComponent<SettingPopup>();
    EXPECT_EQ(game.ImageOf("MusicOff").sprite, settings.off_on);

    ASSERT_TRUE(game.Tap("SettingsButton"));
    ASSERT_TRUE(game.Tap("MusicOn"));
    game.Restart();
    game.StartGame();
    EXPECT_FALSE(game.audio->IsMuted(Channel::Music)) << "switching it back on is kept as well";
}

TEST(Sound, TheSwitchesReportWhetherTheirChannelIsMuted) {
    GameHarness game;
    game.StartGame();
    ASSERT_TRUE(game.Tap("SettingsButton"));
    // Drops earlier events, so that just the two taps below are counted.
    game.analytics.events.clear();
    ASSERT_TRUE(game.Tap("SoundOff"));
    ASSERT_TRUE(game.Tap("SoundOn"));

    auto reports = game.Events("Sound");
    ASSERT_EQ(reports.size(), 2u);
    // The report names the muted state, not the button: SoundOff mutes the channel and reports
    // "On".
    EXPECT_EQ(GameHarness::Parameter(reports[0], "item_name"), "On");
    EXPECT_EQ(GameHarness::Parameter(reports[1], "item_name"), "Off");
}

TEST(Sound, AnEffectPlaysByItsExactNameAndAnythingElseIsSilent) {
    GameHarness game;
    game.StartGame();
    SoundManager& sound = SoundManager::Instance();
    game.audio->clips.erase("Upgrade");
    struct Case {
        const char* name;
        bool plays;
    };
    const Case cases[] = {{"Cash", true}, {"cash", false}, {"NoSuchClip", false}, {"Upgrade", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.audio->shots.clear();
        sound.Play(c.name);
        ASSERT_EQ(game.audio->shots.size(), c.plays ? 1u : 0u);
        if (c.plays) {
            // A case marked as playing must name a clip listed in soundtrack, because the iterator
            // found is dereferenced as it is.
            auto entry = std::find_if(sound.soundtrack.begin(), sound.soundtrack.end(),
                                      [&](const SoundManager::Audio& audio) { return audio.clip == c.name; });
            EXPECT_EQ(game.audio->shots[0].volume, entry->volume) << "at the catalogue's volume";
        }
    }
}

}  // namespace
