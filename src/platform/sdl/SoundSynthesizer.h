#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's built-in sounds, made in code so that every clip the game plays exists without a
// sound file: short tones with envelopes (a coin ding, a soft blip, a rising arpeggio...) and a
// gentle music loop. Output is interleaved stereo, signed 16-bit, at kSampleRate.
class SoundSynthesizer {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    // Name of the music loop.
    static constexpr const char* kMusic = "Music";

    // Every built-in clip name: the effects the game plays, then the music loop.
    static const std::vector<std::string>& ClipNames();
    // True for a name the synthesiser makes (case-sensitive).
    static bool IsBuiltIn(const std::string& name);
    // The named clip's samples; empty for a name that is not built in. The music loop's end joins
    // its start without a click.
    static std::vector<std::int16_t> Render(const std::string& name);
};
