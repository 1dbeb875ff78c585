#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Singleton.h"

class SettingPopup;
struct SoundSetting;

// The sound service: plays the named effects of every screen and keeps the music and effect
// switches of the save record in force on the audio channels and on the settings screen.
class SoundManager : public Singleton<SoundManager> {
public:
    // One effect of the catalogue: its clip name and the volume it plays at.
    struct Audio {
        float volume = 1.0f;
        std::string clip;
    };

    // The mute flags of the save record; wired by the scene builder to the save's owner, whose
    // record lives as long as the scene.
    SoundSetting* soundSetting = nullptr;
    SettingPopup* setting = nullptr;          // wired by the scene builder
    // Its music channel is the background music, its effect channel the one-shot effects.
    AudioPlayer* audioPlayer = nullptr;
    std::vector<Audio> soundtrack;
    // The looping background clip; empty plays none.
    std::string music;

    // Takes the switches from the save record and applies them.
    void Start() override;

    // Plays the first catalogue entry named audioClip once; a name the catalogue or the player
    // lacks is silent.
    void Play(const std::string& audioClip);
    // Generic buttons.
    void BttonClick();
    // val is true for the "On" button and false for the "Off" one.
    void MusicChange(bool val);
    void SoundChange(bool val);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // Keeps one switch: the saved flag, the channel, and the settings screen's look of it.
    void Switch(bool& muted, AudioPlayer::Channel channel, bool on, void (SettingPopup::*show)(bool));
};
