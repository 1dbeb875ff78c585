#pragma once

#include <cstdint>

// Numbers the frames of the main loop. A wait or tween begun during frame n first advances on
// frame n + 1, wherever in frame n it began and in whatever order the scene steps its owners.
class FrameCounter {
public:
    // The number of the frame running now, or of the last one when between frames; 0 before any.
    static std::uint64_t Current();
    // Starts a new frame and returns its number.
    static std::uint64_t BeginFrame();
    // Numbers that many frames that a headless run passes over without running them.
    static void Skip(std::uint64_t frames);
};
