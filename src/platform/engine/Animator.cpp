/*
 * Tracks which animation plays and for how long; an empty name means stopped.
 */
#include "platform/engine/Animator.h"

#include <utility>

void Animator::Play(std::string animation, bool loop) {
    current = std::move(animation);
    looping = loop;
    position = 0.0;
}

void Animator::Stop() {
    current.clear();
    position = 0.0;
}

void Animator::Update(double deltaTime) {
    if (isPlaying()) {
        // Grows without wrapping, for loops too.
        position += deltaTime * timeScale;
    }
}
