/*
 * Converts colours between float channels, bytes and hex text. Both directions pass through the
 * byte form: FromHex parses pairs of digits into FromBytes, and ToHex prints what ToBytes gives.
 */
#include "platform/engine/Color.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace {

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

std::uint8_t ToByte(float channel) {
    // Clamped first so that the value fits a byte; 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Color Color::FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (hex.empty() || hex.front() != '#' || (hex.size() != 7 && hex.size() != 9)) {
        return std::nullopt;
    }
    // Alpha starts opaque and stays so for the six-digit form.
    std::array<std::uint8_t, 4> bytes = {0, 0, 0, 255};
    // The index steps by pairs and the + 1 skips the '#'. The accepted lengths, 7 and 9, keep i +
    // 2 inside the text. In "#FF8000" the second pair gives 8 * 16 + 0 = 128.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        auto high = HexDigit(hex[i + 1]);
        auto low = HexDigit(hex[i + 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        bytes[i / 2] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::array<std::uint8_t, 4> Color::ToBytes() const {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

std::string Color::ToHex() const {
    auto bytes = ToBytes();
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", bytes[0], bytes[1], bytes[2], bytes[3]);
}
