/*
 * Turns recorded changes and input into a frame rate: Frame and Input only ever push busyUntil
 * later, and FrameRate lowers the target once that moment has passed.
 */
#include "platform/sdl/FramePacer.h"

#include <algorithm>
#include <cmath>

int FramePacer::SmoothRate(double speed, double fadeSpeed) {
    // Far above any target rate, and still a number an int holds.
    constexpr double kHuge = 1.0e6;
    // For example, 100 units a second need 100 / 4 = 25 frames, a fade of 480 levels 480 / 24 =
    // 20; the larger, 25, wins.
    double moving = std::abs(speed) / kGentleStep;
    double fading = std::abs(fadeSpeed) / kGentleFadeStep;
    // Written so that not-a-number fails too.
    if (!(moving < kHuge) || !(fading < kHuge)) {
        return static_cast<int>(kHuge);
    }
    return std::max(kCalmFrameRate, static_cast<int>(std::ceil(std::max(moving, fading))));
}

void FramePacer::Frame(double now, bool calm, int smoothRate) {
    if (!calm) {
        busyUntil = std::max(busyUntil, now + kAfterChange);
        return;
    }
    calmRate = std::max(kCalmFrameRate, smoothRate);
}

void FramePacer::Input(double now) {
    busyUntil = std::max(busyUntil, now + kAfterInput);
}

int FramePacer::FrameRate(int targetFrameRate, double now) const {
    int target = std::max(1, targetFrameRate);
    return calm(now) ? std::min(target, calmRate) : target;
}
