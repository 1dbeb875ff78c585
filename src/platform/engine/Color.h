#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An RGBA colour with float channels in [0, 1]; the 8-bit forms convert without loss.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
    // "#RRGGBB" or "#RRGGBBAA" (the form rich-text colour tags use); nothing for any other text.
    static std::optional<Color> FromHex(std::string_view hex);

    // Channels rounded to the nearest 8-bit value, clamped to [0, 255].
    std::array<std::uint8_t, 4> ToBytes() const;
    // "#RRGGBBAA" in upper case.
    std::string ToHex() const;

    bool operator==(const Color&) const = default;
};
