#include "shell/SoundManager.h"

#include <algorithm>

#include "economy/DataManager.h"
#include "platform/audio/AudioPlayer.h"
#include "shell/SettingPopup.h"

void SoundManager::Start() {
    soundSetting = &DataManager::Instance().database.soundSetting;
    if (audioPlayer != nullptr) {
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
    if (entry == soundtrack.end() || audioPlayer == nullptr || !audioPlayer->HasClip(entry->clip)) {
        return;
    }
    audioPlayer->PlayOneShot(entry->clip, entry->volume);
}

void SoundManager::BttonClick() { Play("Popup"); }

void SoundManager::MusicChange(bool val) {
    if (soundSetting == nullptr) {
        return;
    }
    soundSetting->music = !val;
    if (audioPlayer != nullptr) {
        audioPlayer->SetMuted(AudioPlayer::Channel::Music, soundSetting->music);
    }
    if (setting != nullptr) {
        setting->MusicChange(soundSetting->music);
    }
}

void SoundManager::SoundChange(bool val) {
    if (soundSetting == nullptr) {
        return;
    }
    soundSetting->sound = !val;
    if (audioPlayer != nullptr) {
        audioPlayer->SetMuted(AudioPlayer::Channel::Effects, soundSetting->sound);
    }
    if (setting != nullptr) {
        setting->SoundChange(soundSetting->sound);
    }
}
