#pragma once

// The frame rate the loop keeps. The scenes' target rate while anything on screen changes in a
// way a low rate would show (a picture that came or went, a quick move), and for a while after
// the player's last input; a lower rate while the screen is still or changes only gently: a slow
// drift (the clouds), the figures' idle loops, a bouncing hint, a slow fade. A gentle change asks
// for the rate at which each of its steps stays small, so that a game left open leaves the
// processor alone without anything on it looking stepped. The first frame that shows another
// change, and any input, bring the target rate back.
class FramePacer {
public:
    // The lowest rate kept: while only slow drift moves even the fastest cloud moves under a pixel a frame.
    static constexpr int kCalmFrameRate = 15;
    // The largest step of a gentle change: canvas units a picture moves in one frame (two pixels
    // in the default window), and colour levels (of 255) a fade takes.
    static constexpr double kGentleStep = 4.0;
    static constexpr double kGentleFadeStep = 24.0;
    // The share of the window that pictures which came or went may cover in a gentle change (the
    // letters of a sleeping figure's snore); more, such as a popup, is not gentle.
    static constexpr double kGentleShare = 0.01;
    // Seconds at the target rate after input, and after a frame with any other change.
    static constexpr double kAfterInput = 1.0;
    static constexpr double kAfterChange = 0.25;

    // The frame rate at which a move of speed canvas units a second and a fade of fadeSpeed levels
    // a second take only gentle steps (at least kCalmFrameRate); infinite inputs give a huge rate.
    static int SmoothRate(double speed, double fadeSpeed);

    // A frame recorded at now (seconds on a steady clock): calm when it differs from the one before
    // it in a gentle change alone, or not at all; a calm frame asks for smoothRate frames a second
    // until the next one.
    void Frame(double now, bool calm, int smoothRate = kCalmFrameRate);
    // Input from the player (or a scripted tap) at now.
    void Input(double now);
    // The frame rate to keep after now.
    int FrameRate(int targetFrameRate, double now) const;
    bool calm(double now) const { return now >= busyUntil; }

private:
    double busyUntil = 0.0;
    int calmRate = kCalmFrameRate;
};
