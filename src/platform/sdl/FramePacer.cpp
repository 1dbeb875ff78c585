#include "platform/sdl/FramePacer.h"

#include <algorithm>

void FramePacer::Frame(double now, bool calm) {
    if (!calm) {
        busyUntil = std::max(busyUntil, now + kAfterChange);
    }
}

void FramePacer::Input(double now) {
    busyUntil = std::max(busyUntil, now + kAfterInput);
}

int FramePacer::FrameRate(int targetFrameRate, double now) const {
    int target = std::max(1, targetFrameRate);
    return calm(now) ? std::min(target, kCalmFrameRate) : target;
}
