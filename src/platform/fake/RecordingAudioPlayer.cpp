/*
 * Records the sounds asked for and the mute switches, and works out from them which effects were
 * heard.
 */
#include "platform/fake/RecordingAudioPlayer.h"

bool RecordingAudioPlayer::HasClip(const std::string& clip) const { return clips.count(clip) > 0; }

void RecordingAudioPlayer::PlayOneShot(const std::string& clip, float volume) {
    // The mute state is stored with the shot, so a later SetMuted does not change the past.
    shots.push_back({clip, volume, effectsMuted});
}

void RecordingAudioPlayer::PlayMusic(const std::string& clip) { musicPlayed.push_back(clip); }

void RecordingAudioPlayer::SetMuted(Channel channel, bool muted) {
    (channel == Channel::Music ? musicMuted : effectsMuted) = muted;
}

bool RecordingAudioPlayer::IsMuted(Channel channel) const {
    return channel == Channel::Music ? musicMuted : effectsMuted;
}

std::vector<std::string> RecordingAudioPlayer::Heard() const {
    std::vector<std::string> heard;
    for (const Shot& shot : shots) {
        // Clips are looked up now, not when the shot was played.
        if (!shot.muted && HasClip(shot.clip)) {
            heard.push_back(shot.clip);
        }
    }
    return heard;
}
