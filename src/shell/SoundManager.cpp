/*
 * Plays catalogue effects by name and keeps the music and effect switches in step in three places:
 * the save record, the audio channels and the settings screen. The record stores muted flags while
 * the buttons pass "on", so Switch turns the value round.
 */
#include "shell/SoundManager.h"

#include <algorithm>

#include "economy/Database.h"
#include "platform/audio/AudioPlayer.h"
#include "shell/SettingPopup.h"

void SoundManager::Start() {
    if (soundSetting == nullptr) {
        return;
    }
    if (audioPlayer != nullptr) {
        // The channels are muted before the music starts, so a player who muted it does not hear
        // its first moment.
        audioPlayer->SetMuted(AudioPlayer::Channel::Music, soundSetting->music);
        audioPlayer->SetMuted(AudioPlayer::Channel::Effects, soundSetting->sound);
        if (!music.empty() && audioPlayer->HasClip(music)) {
            audioPlayer->PlayMusic(music);
        }
    }
    if (setting != nullptr) {
        setting->MusicChange(soundSetting->music);
        setting->SoundChange(soundSetting->sound);
    }
}

void SoundManager::Play(const std::string& audioClip) {
    auto entry = std::find_if(soundtrack.begin(), soundtrack.end(),
                              [&](const Audio& audio) { return audio.clip == audioClip; });
    // The end test must stay first, because the later tests read the entry.
    if (entry == soundtrack.end() || audioPlayer == nullptr || !audioPlayer->HasClip(entry->clip)) {
        return;
    }
    audioPlayer->PlayOneShot(entry->clip, entry->volume);
}

void SoundManager::BttonClick() { Play("Popup"); }

void SoundManager::MusicChange(bool val) {
    if (soundSetting != nullptr) {
        Switch(soundSetting->music, AudioPlayer::Channel::Music, val, &SettingPopup::MusicChange);
    }
}

void SoundManager::SoundChange(bool val) {
    if (soundSetting != nullptr) {
        Switch(soundSetting->sound, AudioPlayer::Channel::Effects, val, &SettingPopup::SoundChange);
    }
}

void SoundManager::Switch(bool& muted, AudioPlayer::Channel channel, bool on, void (SettingPopup::*show)(bool)) {
    // The "Off" button passes false, so muted becomes true, and that same value goes to the
    // channel and the screen.
    muted = !on;
    if (audioPlayer != nullptr) {
        audioPlayer->SetMuted(channel, muted);
    }
    if (setting != nullptr) {
        (setting->*show)(muted);
    }
}

void SoundManager::RequiredFields(Wiring& wiring) const {
    wiring.Need("soundSetting", soundSetting).Need("audioPlayer", audioPlayer).Need("setting", setting);
}
