#pragma once

#include <array>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Text.h"

// The short texts every screen shows for fruit amounts and durations, the stored time stamps, and
// writing a text into a text element. Only static operations, run on the main thread.
class GameUtilities {
public:
    GameUtilities() = delete;

    // Fruit amounts such as 12, 1.5K, 12M or 3aa.
    struct Currencies {
        // Unit suffixes; suffix i stands for a factor of 1000^(i+1).
        static const std::array<const char*, 30> format;

        // The short text of a fruit amount.
        static std::string Convert(double input);
    };

    // Durations and the stored local time stamps.
    struct DateTime {
        // The short text of a duration, at most two units: 59s, 1m1s, 1h2m, 2d.
        static std::string Convert(int second);

        // Whole seconds from a stored time stamp to now; 0 for an empty or unreadable stamp, negative
        // for a stamp in the future.
        static int Offline(const std::string& dateTime, const Clock& clock);

        // The current local time as a stored time stamp, e.g. 2026-12-23T10:04:26+01:00. The UTC
        // offset is kept so that an absence across a daylight-saving change is measured right.
        static std::string Now(const Clock& clock);
    };

    // Writing texts into text elements.
    struct String {
        // Makes the element show exactly content.
        static void ToText(Text& text, const std::string& content);
        // The same for an element that may not be wired; nothing is written then.
        static void ToText(Text* text, const std::string& content);

    private:
        // Shared buffer of ToText; empty between calls.
        static std::string stringBuilder;
    };
};
