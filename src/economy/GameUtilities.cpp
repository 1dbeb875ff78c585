/*
 * Formats amounts and durations as short label text and converts between time stamps and seconds
 * since 1970. Now builds a stamp through CivilFromDays, and Offline reads one back through
 * ParseStamp and DaysFromCivil, so the format that Now writes must remain one that ParseStamp
 * accepts. Both take the time from the Clock they are given. The two ToText overloads share the
 * static stringBuilder, whose content goes in front of the text and is cleared after each write to
 * a label.
 */
#include "economy/GameUtilities.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "economy/NumberText.h"
#include "economy/Rounding.h"
#include "platform/engine/Log.h"

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March so that a leap day comes last: 2024-02-29 becomes day 365,
    // counted from 0, of the year that began in March 2023.
    year -= month <= 2 ? 1 : 0;
    // Shifts negative years first, because integer division rounds toward zero: year -1 must
    // belong to era -1, not era 0.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    // The fraction yields the days before a month counted from March: April is month 1 and gives
    // 155 / 5 = 31, May is month 2 and gives 308 / 5 = 61.
    std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the sum is 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// The date of a day counted from 1970-01-01.
CivilDate CivilFromDays(std::int64_t days) {
    // Moves the origin to 0000-03-01, undoing the last step of DaysFromCivil; the two functions
    // must stay exact inverses.
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. For the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399, so that day does not spill into a year 400.
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 31 gives 157 / 153 = 1, which is April, and the next line
    // makes it the 1st.
    std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, as it indexes the table; ParseStamp tests that before calling.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A stored time stamp taken apart: the local wall time in seconds counted as if it were UTC, and the
// UTC offset when the stamp carries one.
struct ParsedStamp {
    std::int64_t localSeconds;
    // Empty means local time, which differs from the 0 stored for Z.
    std::optional<int> utcOffsetSeconds;
};

// Reads the digits text[at, at + count) as a number; false when any of them is not a digit.
bool ReadDigits(const std::string& text, std::size_t at, std::size_t count, int& out) {
    // Checks the bounds itself, so callers may pass any position. After a failure out may hold a
    // partial number and must not be used.
    if (at + count > text.size()) {
        return false;
    }
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Accepts YYYY-MM-DDTHH:MM:SS followed by nothing (local time), Z, or +HH:MM / -HH:MM.
std::optional<ParsedStamp> ParseStamp(const std::string& text) {
    int year, month, day, hour, minute, second;
    // The length test stands before the first direct index; 19 characters reach through the
    // seconds. Short text therefore fails instead of being read past its end.
    if (!ReadDigits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !ReadDigits(text, 5, 2, month) ||
        text[7] != '-' || !ReadDigits(text, 8, 2, day) || text[10] != 'T' || !ReadDigits(text, 11, 2, hour) ||
        text[13] != ':' || !ReadDigits(text, 14, 2, minute) || text[16] != ':' || !ReadDigits(text, 17, 2, second)) {
        return std::nullopt;
    }
    // Also refuses dates such as February 30 and a leap second of 60. Lower limits for the time
    // are not needed, since bare digits cannot be negative.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    ParsedStamp stamp;
    // The day count is 64 bits wide, which carries the product past the int range.
    // 1970-01-02T00:01:05 gives 86400 + 65 = 86465.
    stamp.localSeconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * kSecondsPerHour +
                         minute * kSecondsPerMinute + second;
    std::string zone = text.substr(19);
    if (zone.empty()) {
        return stamp;
    }
    if (zone == "Z") {
        stamp.utcOffsetSeconds = 0;
        return stamp;
    }
    int offsetHours, offsetMinutes;
    // Fractions of a second fail here too, because whatever follows the seconds must begin with a
    // sign unless it is Z.
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !ReadDigits(zone, 1, 2, offsetHours) ||
        zone[3] != ':' || !ReadDigits(zone, 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
        return std::nullopt;
    }
    int offset = offsetHours * kSecondsPerHour + offsetMinutes * kSecondsPerMinute;
    // The sign covers hours and minutes together: -05:30 becomes -19800.
    stamp.utcOffsetSeconds = zone[0] == '-' ? -offset : offset;
    return stamp;
}

}  // namespace

// Entry i stands for 1000^(i+1), so the order matters and the length must match kUnitFactors in
// Convert.
const std::array<const char*, 30> GameUtilities::Currencies::format = {
    "K",  "M",  "B",  "T",  "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak",
    "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av", "aw", "ax", "ay", "az",
};

std::string GameUtilities::String::stringBuilder;

std::string GameUtilities::Currencies::Convert(double input) {
    // 1000^(i+1) for each suffix, taken once with the same double-precision power.
    static const std::array<double, 30> kUnitFactors = [] {
        std::array<double, 30> factors{};
        for (std::size_t i = 0; i < factors.size(); ++i) {
            factors[i] = std::pow(1000.0, static_cast<double>(i + 1));
        }
        return factors;
    }();
    // Negative amounts also end here, so they get no suffix whatever their size.
    if (input < 1000.0) {
        return NumberText(RoundEven(input));
    }
    // Takes the first unit that brings the amount below 1000: 1234567 is 1234.567 in K, then
    // 1.234567 in M, and is shown as 1.2M.
    for (std::size_t i = 0; i < format.size(); ++i) {
        double amount = input / kUnitFactors[i];
        if (amount < 1000.0) {
            // Below 100 one decimal fits on the label; from 100 on the whole number does.
            double shown = amount < 100.0 ? RoundEven1(amount) : RoundEven(amount);
            return NumberText(shown) + format[i];
        }
    }
    return NumberText(input / kUnitFactors.back());
}

std::string GameUtilities::DateTime::Convert(int second) {
    int days = second / kSecondsPerDay;
    int hours = (second % kSecondsPerDay) / kSecondsPerHour;
    int minutes = (second % kSecondsPerHour) / kSecondsPerMinute;
    int seconds = second % kSecondsPerMinute;
    // Shows at most the two largest units and drops the rest: 90061 seconds become 1d1h, and 3605
    // become 1h because the minutes are 0.
    if (second >= kSecondsPerDay) {
        return std::to_string(days) + "d" + (hours >= 1 ? std::to_string(hours) + "h" : "");
    }
    if (second % kSecondsPerDay >= kSecondsPerHour) {
        return std::to_string(hours) + "h" + (minutes >= 1 ? std::to_string(minutes) + "m" : "");
    }
    if (second % kSecondsPerHour >= kSecondsPerMinute) {
        return std::to_string(minutes) + "m" + (seconds >= 1 ? std::to_string(seconds) + "s" : "");
    }
    return std::to_string(seconds) + "s";
}

int GameUtilities::DateTime::Offline(const std::string& dateTime, const Clock& clock) {
    if (dateTime.empty()) {
        return 0;
    }
    auto stamp = ParseStamp(dateTime);
    if (!stamp) {
        Log::Get().warn("Unreadable time stamp \"{}\"; counting no time since it", dateTime);
        return 0;
    }
    double now = clock.UnixTime();
    // A stamp without an offset was written as local time; read it at the offset in force now.
    int offset = stamp->utcOffsetSeconds ? *stamp->utcOffsetSeconds : clock.UtcOffsetSeconds(now);
    // Subtracting the offset turns wall time into UTC: 12:00 at +02:00 is 10:00 UTC. A stamp ahead
    // of the clock makes the result negative.
    double then = static_cast<double>(stamp->localSeconds - offset);
    return TruncToInt(RoundEven(now - then));
}

std::string GameUtilities::DateTime::Now(const Clock& clock) {
    double now = clock.UnixTime();
    // The stamp writes the offset in whole minutes; the local time is shifted by that same offset so
    // that the stamp still names the exact moment.
    int offsetMinutes = static_cast<int>(std::lround(clock.UtcOffsetSeconds(now) / 60.0));
    std::int64_t local = static_cast<std::int64_t>(std::floor(now)) + offsetMinutes * kSecondsPerMinute;
    // Rounds down for moments before 1970 too: -1 gives day -1 and second 86399 of that day, so
    // secondOfDay is not negative.
    std::int64_t days = local >= 0 ? local / kSecondsPerDay : (local - (kSecondsPerDay - 1)) / kSecondsPerDay;
    std::int64_t secondOfDay = local - days * kSecondsPerDay;
    CivilDate date = CivilFromDays(days);
    // The sign is printed separately; for -330 minutes both the division and the remainder would
    // otherwise carry a minus.
    int absoluteOffset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(secondOfDay / kSecondsPerHour),
                  static_cast<int>(secondOfDay % kSecondsPerHour / kSecondsPerMinute),
                  static_cast<int>(secondOfDay % kSecondsPerMinute), offsetMinutes < 0 ? '-' : '+',
                  absoluteOffset / 60, absoluteOffset % 60);
    return buffer;
}

void GameUtilities::String::ToText(Text* text, const std::string& content) {
    // A null label leaves stringBuilder as it is, so text gathered there goes to the next label
    // written.
    if (text != nullptr) {
        ToText(*text, content);
    }
}

void GameUtilities::String::ToText(Text& text, const std::string& content) {
    // Appends to anything already gathered, and the clear below keeps it from showing up in the
    // next label.
    stringBuilder += content;
    text.text = stringBuilder;
    stringBuilder.clear();
}
