#pragma once

#include <string>

#include "platform/engine/Controller.h"

// Plays a named animation of a figure (walk, idle, sleep...); the renderer poses the figure's
// parts from the animation name and its time, which advances with play time times timeScale.
class Animator : public Controller {
public:
    Animator() { UpdateOnlyDraws(); }
    float timeScale = 1.0f;

    // Starts the animation from its beginning, even when it is already the current one.
    void Play(std::string animation, bool loop = true);
    void Stop();

    // Empty when nothing plays.
    const std::string& animationName() const { return current; }
    bool loop() const { return looping; }
    bool isPlaying() const { return !current.empty(); }
    // Seconds into the current animation, scaled by timeScale.
    double time() const { return position; }

    void Update(double deltaTime) override;
    // The pose alone moves on: nothing else waits for it.
    bool UpdateIsDue() const override { return false; }

private:
    std::string current;
    bool looping = true;
    double position = 0.0;
};
