/*
 * Builds a channel as either a wave or a key list, and evaluates it at a time the caller has
 * already brought into the period. The sine flag chooses which set of fields counts. A key list
 * must be non-empty and sorted by time, which RigReader checks before building one.
 */
#include "platform/art/RigChannel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

RigChannel RigChannel::Sine(double amplitude, double phase, double base, int cycles) {
    RigChannel channel;
    channel.sine = true;
    channel.amplitude = amplitude;
    channel.phase = phase;
    channel.base = base;
    channel.cycles = cycles;
    return channel;
}

RigChannel RigChannel::Keys(std::vector<std::pair<double, double>> keys, Interpolation interpolation) {
    RigChannel channel;
    channel.sine = false;
    channel.keys = std::move(keys);
    channel.interpolation = interpolation;
    return channel;
}

double RigChannel::Evaluate(double t, double period) const {
    if (sine) {
        // Phase counts in turns: amplitude 5, base 0 and phase 0.25 give 5 at time 0 and, with one
        // cycle, -5 half a period later.
        const double turn = cycles * (t / period) + phase;
        return base + amplitude * std::sin(2.0 * std::numbers::pi * turn);
    }
    if (t <= keys.front().first) {
        return keys.front().second;
    }
    if (t >= keys.back().first) {
        return keys.back().second;
    }
    // The first key strictly after t; the one before it starts the segment.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
        [](double time, const std::pair<double, double>& key) { return time < key.first; });
    // The two early returns leave t strictly between the first and last key times, so both
    // neighbours exist and t1 - t0 is above zero even when keys share a time.
    const auto& [t0, v0] = *(next - 1);
    const auto& [t1, v1] = *next;
    if (interpolation == Interpolation::Step) {
        return v0;
    }
    double u = (t - t0) / (t1 - t0);
    if (interpolation == Interpolation::Smooth) {
        // Eases in and out with zero slope at both ends: a u of 0.25 becomes 0.15625, while 0.5
        // stays 0.5.
        u = u * u * (3.0 - 2.0 * u);
    }
    return v0 + (v1 - v0) * u;
}
