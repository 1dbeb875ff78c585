/*
 * Draws whole numbers below an excluded upper bound, floats up to an included one, and fractions
 * below 1, all advancing one shared engine.
 */
#include "platform/engine/Random.h"

Random::Random(std::uint64_t seed) : engine(seed) {}

Random::Random() : engine((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()) {}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives its lower bound without drawing, so the engine's sequence
    // does not move.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine);
}

float Random::Range(float minInclusive, float maxInclusive) {
    constexpr std::uint64_t kTop = (std::uint64_t{1} << 24) - 1;
    std::uint64_t bits = engine() >> 40;
    // Returned directly, so rounding in the formula below cannot miss the upper bound.
    if (bits == kTop) {
        return maxInclusive;
    }
    return minInclusive + (maxInclusive - minInclusive) * (static_cast<float>(bits) / static_cast<float>(kTop));
}

float Random::Value() {
    // The top 24 bits fill a float's mantissa exactly, so 1.0 can never come out.
    return static_cast<float>(engine() >> 40) / static_cast<float>(1 << 24);
}
