#pragma once

#include <cstdint>
#include <random>

// A uniform random source; the same seed gives the same sequence, so tests can replay a draw.
class Random {
public:
    explicit Random(std::uint64_t seed);
    // Seeded from std::random_device.
    Random();

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1).
    float Value();

private:
    std::mt19937_64 engine;
};
