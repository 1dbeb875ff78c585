#pragma once

// The frame rate the loop keeps. The scenes' target rate while anything on screen changes other
// than a slow drift (the clouds), and for a while after the player's last input; a low rate
// while the screen is still or only drifts, so that a game left open leaves the processor alone.
// The first frame that shows another change, and any input, bring the target rate back.
class FramePacer {
public:
    // Frames a second while only slow drift moves: even the fastest cloud moves under a pixel a frame.
    static constexpr int kCalmFrameRate = 20;
    // Canvas units a second up to which a picture that only slides counts as drifting.
    static constexpr double kDriftSpeed = 40.0;
    // Seconds at the target rate after input, and after a frame with any other change.
    static constexpr double kAfterInput = 1.0;
    static constexpr double kAfterChange = 0.25;

    // A frame recorded at now (seconds on a steady clock): calm when it differs from the one before
    // it in drift alone, or not at all.
    void Frame(double now, bool calm);
    // Input from the player (or a scripted tap) at now.
    void Input(double now);
    // The frame rate to keep after now.
    int FrameRate(int targetFrameRate, double now) const;
    bool calm(double now) const { return now >= busyUntil; }

private:
    double busyUntil = 0.0;
};
