#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioPlayer.h"

// An audio player that plays nothing and remembers everything it was asked, so tests can read
// which effects sounded, at what volume, and which channels were muted.
class RecordingAudioPlayer : public AudioPlayer {
public:
    // One PlayOneShot call; `muted` tells whether the effect channel was muted at that moment.
    struct Shot {
        std::string clip;
        float volume = 0.0f;
        bool muted = false;
    };

    // The clips this player can play; every other name is unknown to it.
    std::set<std::string> clips;
    std::vector<Shot> shots;
    std::vector<std::string> musicPlayed;

    RecordingAudioPlayer() = default;
    explicit RecordingAudioPlayer(std::set<std::string> clips) : clips(std::move(clips)) {}

    bool HasClip(const std::string& clip) const override;
    void PlayOneShot(const std::string& clip, float volume) override;
    void PlayMusic(const std::string& clip) override;
    void SetMuted(Channel channel, bool muted) override;
    bool IsMuted(Channel channel) const override;

    // The names of the effects that were heard (known clip, channel not muted), in order.
    std::vector<std::string> Heard() const;

private:
    bool musicMuted = false;
    bool effectsMuted = false;
};
