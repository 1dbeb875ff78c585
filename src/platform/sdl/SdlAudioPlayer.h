#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/AudioPlayer.h"

// Sound through SDL2_mixer: channel 0 is kept for the looping music, the others play effects
// over each other. Every built-in clip is synthesised the first time it plays; a sound file of
// the same name replaces it (a file that cannot be read leaves the built-in clip, or no clip for a
// name of its own). Muting music keeps it running silently, so it resumes in place; asking for
// the music that already plays changes nothing.
class SdlAudioPlayer : public AudioPlayer {
public:
    // Mixer channels; channel 0 is the music's.
    static constexpr int kChannels = 16;

    // Opens the audio device; nullptr, with *error, when there is none.
    static std::unique_ptr<SdlAudioPlayer> Open(const std::filesystem::path& soundsFolder, std::string* error);
    // The clip names a player over that folder knows: the built-in ones and the files.
    static std::set<std::string> Catalogue(const std::filesystem::path& soundsFolder);

    ~SdlAudioPlayer() override;
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    bool HasClip(const std::string& clip) const override;
    void PlayOneShot(const std::string& clip, float volume) override;
    void PlayMusic(const std::string& clip) override;
    void SetMuted(Channel channel, bool muted) override;
    bool IsMuted(Channel channel) const override;

private:
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        // The synthesised samples the chunk plays from; empty for a clip loaded from a file.
        std::vector<std::int16_t> samples;
    };

    explicit SdlAudioPlayer(std::map<std::string, std::filesystem::path> files);
    // The clip, made or loaded on first use; nullptr for an unknown name or a broken file.
    Mix_Chunk* Chunk(const std::string& name);
    int FreeEffectChannel();

    std::map<std::string, std::filesystem::path> files;
    std::map<std::string, Clip> clips;
    std::set<std::string> broken;
    std::string currentMusic;
    bool musicMuted = false;
    bool effectsMuted = false;
    int nextChannel = 1;
};
