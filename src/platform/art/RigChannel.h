#pragma once

#include <utility>
#include <vector>

// One animated value of a part: a sine wave over the animation's period, or a short keyframe list.
class RigChannel {
public:
    // How a keyframe list moves from one key to the next.
    enum class Interpolation { Linear, Smooth, Step };

    // A wave base + amplitude * sin(2 pi (cycles * t / period + phase)); whole cycles keep loops seamless.
    static RigChannel Sine(double amplitude, double phase, double base, int cycles);
    // Keys as (seconds, value) with rising times; before the first and after the last key the end value holds.
    static RigChannel Keys(std::vector<std::pair<double, double>> keys, Interpolation interpolation);

    // The value at time t (seconds, already wrapped or clamped into 0..period by the caller).
    double Evaluate(double t, double period) const;

private:
    bool sine = true;
    double amplitude = 0.0;
    double phase = 0.0;
    double base = 0.0;
    int cycles = 1;
    std::vector<std::pair<double, double>> keys;
    Interpolation interpolation = Interpolation::Linear;
};
