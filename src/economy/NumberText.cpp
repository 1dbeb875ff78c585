#include "economy/NumberText.h"

#include <charconv>
#include <cmath>

std::string NumberText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // A rounded -0.4 is -0, which a player should see as plain 0.
    if (value == 0.0) {
        return "0";
    }
    // to_chars ignores the locale, so the separator is always '.'.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}
