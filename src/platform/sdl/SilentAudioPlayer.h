#pragma once

#include <set>
#include <string>

#include "platform/audio/AudioPlayer.h"

// The sound output when there is no audio device (or none is wanted): it knows the same clips
// and keeps the mute switches, and plays nothing.
class SilentAudioPlayer : public AudioPlayer {
public:
    explicit SilentAudioPlayer(std::set<std::string> clips) : clips(std::move(clips)) {}

    bool HasClip(const std::string& clip) const override { return clips.contains(clip); }
    void PlayOneShot(const std::string& clip, float volume) override;
    void PlayMusic(const std::string& clip) override;
    void SetMuted(Channel channel, bool muted) override;
    bool IsMuted(Channel channel) const override;

private:
    std::set<std::string> clips;
    bool musicMuted = false;
    bool effectsMuted = false;
};
