#pragma once

// An RGBA colour with channels from 0 to 1, as the designers give rank labels and outlines.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend bool operator==(const Color&, const Color&) = default;
};
