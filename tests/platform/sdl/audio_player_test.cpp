/*
 * Checks how sound files become named clips, and how the silent and the SDL_mixer players treat
 * clips and mute switches. Tests put files into a temporary SoundFolder and open a player or a
 * catalogue on it. What really sounds is read from SDL_mixer's own channels: channel 0 belongs to
 * the music and the channels after it to the effects.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <SDL.h>

#include "platform/sdl/SdlAudioPlayer.h"
#include "platform/sdl/SilentAudioPlayer.h"
#include "platform/sdl/SoundFiles.h"
#include "platform/sdl/SoundSynthesizer.h"

namespace {

// A temporary sounds folder holding the files a test writes.
class SoundFolder {
public:
    // The process id keeps test processes that run side by side apart. Folders within one process
    // share the path, so only one may exist at a time; the destructor empties the place for the
    // next test.
    SoundFolder() : path(std::filesystem::temp_directory_path() / ("qf_sounds_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~SoundFolder() { std::filesystem::remove_all(path); }

    void Write(const std::string& file, const std::string& bytes) const { std::ofstream(path / file, std::ios::binary) << bytes; }
    // A short silent 16-bit mono WAV file.
    void WriteWav(const std::string& file) const {
        // 4410 bytes are 2205 samples of two bytes, a tenth of a second at 22050 samples a second.
        std::string data(4410, '\0');
        // WAV numbers are little-endian, lowest byte first: 16 becomes the bytes 16, 0, 0, 0.
        auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
        auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
        // The first size counts all that follows it: 36 bytes of header and the data, here 4446.
        // The 44100 is bytes a second, 22050 samples of 2 bytes each.
        std::string wav = "RIFF" + le32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + le32(16) + le16(1) +
                          le16(1) + le32(22050) + le32(44100) + le16(2) + le16(16) + "data" +
                          le32(static_cast<std::uint32_t>(data.size())) + data;
        Write(file, wav);
    }

    std::filesystem::path path;
};

TEST(SoundFiles, NameClipsAfterTheirFilesAndPreferOgg) {
    SoundFolder folder;
    folder.Write("Cash.wav", "x");
    folder.Write("Cash.ogg", "x");
    folder.Write("Theme.wav", "x");
    folder.Write("notes.txt", "x");
    auto files = SoundFiles::Find(folder.path);
    // Four files give two clips: the two Cash files share a name, and a text file is no clip.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("Cash").extension(), ".ogg");
    EXPECT_EQ(files.at("Theme").filename(), "Theme.wav");
    // A folder that does not exist counts as one without clips, not as an error.
    EXPECT_TRUE(SoundFiles::Find(folder.path / "missing").empty());
}

TEST(SilentAudioPlayer, KnowsTheCatalogueAndKeepsTheMuteSwitchesApart) {
    SoundFolder folder;
    folder.WriteWav("Theme.wav");
    SilentAudioPlayer player(SdlAudioPlayer::Catalogue(folder.path));
    // The folder holds no Cash file, so this name comes from the built-in clips, while Theme comes
    // from the folder.
    EXPECT_TRUE(player.HasClip("Cash"));
    EXPECT_TRUE(player.HasClip("Theme"));
    EXPECT_FALSE(player.HasClip("cash"));
    player.PlayOneShot("NoSuchClip", 1.0f);
    player.SetMuted(AudioPlayer::Channel::Music, true);
    EXPECT_TRUE(player.IsMuted(AudioPlayer::Channel::Music));
    EXPECT_FALSE(player.IsMuted(AudioPlayer::Channel::Effects));
}

// The mixer on SDL's dummy audio driver: real channels, no sound card.
class SdlAudioPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL chooses its audio driver when audio starts, so this has to come before Open.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        player = SdlAudioPlayer::Open(folder.path, &error);
        ASSERT_TRUE(player) << error;
    }
    void TearDown() override { player.reset(); }

    static int PlayingEffects() {
        int playing = 0;
        // Mix_Playing gives 1 or 0 for a single channel, so the sum is the number of effects
        // sounding. Counting starts at 1 to leave out the music.
        for (int channel = 1; channel < SdlAudioPlayer::kChannels; ++channel) {
            playing += Mix_Playing(channel);
        }
        return playing;
    }

    SoundFolder folder;
    std::unique_ptr<SdlAudioPlayer> player;
};

TEST_F(SdlAudioPlayerTest, PlaysKnownClipsOverEachOtherAndIgnoresUnknownOnes) {
    player->PlayOneShot("NoSuchClip", 1.0f);
    EXPECT_EQ(PlayingEffects(), 0);
    player->PlayOneShot("Cash", 1.0f);
    player->PlayOneShot("Collect", 0.5f);
    EXPECT_EQ(PlayingEffects(), 2);
    EXPECT_EQ(Mix_Playing(0), 0) << "effects never take the music's channel";
}

TEST_F(SdlAudioPlayerTest, MutingEffectsSilencesThemAndMutingMusicKeepsItRunning) {
    player->PlayMusic(SoundSynthesizer::kMusic);
    player->PlayOneShot("Popup", 1.0f);
    player->SetMuted(AudioPlayer::Channel::Effects, true);
    // Muting cuts off the effect already sounding, and the next one does not start either.
    EXPECT_EQ(PlayingEffects(), 0);
    player->PlayOneShot("Popup", 1.0f);
    EXPECT_EQ(PlayingEffects(), 0);
    player->SetMuted(AudioPlayer::Channel::Music, true);
    // Music is muted by its volume instead, so it carries on from where it has got to when
    // unmuted. A volume of -1 only asks for the current value.
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    player->SetMuted(AudioPlayer::Channel::Music, false);
    EXPECT_GT(Mix_Volume(0, -1), 0);
    EXPECT_TRUE(player->IsMuted(AudioPlayer::Channel::Effects));
    EXPECT_FALSE(player->IsMuted(AudioPlayer::Channel::Music));
}

TEST_F(SdlAudioPlayerTest, AFileReplacesTheBuiltInClipAndABrokenOneFallsBackOrGoes) {
    folder.WriteWav("Cash.wav");
    folder.Write("Popup.wav", "not a wav file");
    folder.Write("Custom.wav", "not a wav file");
    // The player from SetUp was opened on an empty folder; a new one has to be opened to find
    // these files.
    player.reset();
    std::string error;
    player = SdlAudioPlayer::Open(folder.path, &error);
    ASSERT_TRUE(player) << error;

    player->PlayOneShot("Cash", 1.0f);
    // The only effect takes channel 1, which is where its chunk is looked up next.
    EXPECT_EQ(PlayingEffects(), 1);
    // A tenth of a second from the file, not the built-in ding of almost half a second.
    EXPECT_LT(Mix_GetChunk(1)->alen, 44100u * 4u / 5u);
    player->PlayOneShot("Popup", 1.0f);
    EXPECT_EQ(PlayingEffects(), 2) << "a broken file of a built-in name plays the built-in clip";
    // A broken file is only found out when it is played: its name is known before the first
    // PlayOneShot and gone after it.
    EXPECT_TRUE(player->HasClip("Custom"));
    player->PlayOneShot("Custom", 1.0f);
    EXPECT_EQ(PlayingEffects(), 2);
    EXPECT_FALSE(player->HasClip("Custom")) << "a broken file of its own is dropped from the catalogue";
}

}  // namespace
