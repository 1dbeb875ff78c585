#pragma once

#include <string>

// The sound output the game plays through: a music channel and an effect channel with mute,
// and one-shot effects looked up by clip name.
class AudioPlayer {
public:
    enum class Channel { Music, Effects };

    virtual ~AudioPlayer() = default;

    // True when a clip of that name can be played (built-in or from a file).
    virtual bool HasClip(const std::string& clip) const = 0;
    // Plays a clip once on the effect channel at a volume in [0, 1]; an unknown clip does nothing.
    virtual void PlayOneShot(const std::string& clip, float volume) = 0;
    // Starts a looping clip on the music channel, replacing what played there.
    virtual void PlayMusic(const std::string& clip) = 0;
    virtual void SetMuted(Channel channel, bool muted) = 0;
    virtual bool IsMuted(Channel channel) const = 0;
};
