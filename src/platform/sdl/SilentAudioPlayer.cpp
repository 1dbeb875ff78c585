/*
 * Playing produces no sound; one flag holds the mute state for music and another serves every
 * other channel, so IsMuted reports what SetMuted last stored.
 */
#include "platform/sdl/SilentAudioPlayer.h"

void SilentAudioPlayer::PlayOneShot(const std::string& clip, float volume) {
    (void)clip;
    (void)volume;
}

void SilentAudioPlayer::PlayMusic(const std::string& clip) {
    (void)clip;
}

void SilentAudioPlayer::SetMuted(Channel channel, bool muted) {
    (channel == Channel::Music ? musicMuted : effectsMuted) = muted;
}

bool SilentAudioPlayer::IsMuted(Channel channel) const {
    return channel == Channel::Music ? musicMuted : effectsMuted;
}
