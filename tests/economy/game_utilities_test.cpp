/*
 * Pins the exact strings that the economy's formatting helpers produce and the whole-second
 * arithmetic they do on time stamps. Amounts and durations are checked against tables of input and
 * text. The stamp tests write a time with Now and measure the time since a stamp with Offline.
 * Both take a clock as an argument, so a ManualClock sets the moment and the UTC offset, and the
 * results do not depend on the machine's time or zone. A stamp that cannot be read has to give 0
 * and leave a log line that contains it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "economy/GameUtilities.h"
#include "platform/engine/Clock.h"
#include "platform/engine/LogCapture.h"

namespace {

// 2026-12-23 09:04:26 UTC.
constexpr double kWinterMorning = 1798016666.0;
constexpr int kHour = 3600;

// Each suffix covers three powers of ten, so entry i of the suffix table stands for 10^(3(i+1)):
// 1e15 is entry 4, aa, and 1e90 is entry 29, az. 5e95 is still divided by 1e90, the last unit,
// which leaves 500000 with no suffix. Negative amounts take no unit, so -1234567 is written in
// full.
TEST(CurrenciesConvert, ShowsAmountsWithTheirUnit) {
    const std::vector<std::pair<double, const char*>> cases = {
        // Below 1000: the whole number, halves to the even neighbour.
        {0, "0"},
        {12.5, "12"},
        {13.5, "14"},
        {999.4, "999"},
        {999.5, "1000"},
        {-2.5, "-2"},
        {-3.7, "-4"},
        {-0.4, "0"},
        {-1234567, "-1234567"},
        // One decimal below 100 of the unit, none from 100 on.
        {1000, "1K"},
        {1500, "1.5K"},
        {12345, "12.3K"},
        {1250, "1.2K"},  // 12.5 tenths to the even 12
        {1350, "1.4K"},
        {99960, "100K"},  // 99.96 rounds up to 100 and keeps its unit
        {100.04e3, "100K"},
        {123456, "123K"},
        {999999, "1000K"},  // the unit does not move up after rounding
        {999.999e3, "1000K"},
        {1e6, "1M"},
        {2.5e6, "2.5M"},
        {1e9, "1B"},
        {1e12, "1T"},
        {1e15, "1aa"},
        {4.2e16, "42aa"},
        {3.21e29, "321ae"},
        {1e90, "1az"},
        {5e95, "500000"},  // past the last suffix: the bare quotient
    };
    for (auto [input, text] : cases) {
        EXPECT_EQ(GameUtilities::Currencies::Convert(input), text) << "input " << input;
    }
}

TEST(CurrenciesConvert, SuffixesRunFromThousandsToTheTwoLetterUnits) {
    const auto& format = GameUtilities::Currencies::format;
    EXPECT_STREQ(format[0], "K");
    EXPECT_STREQ(format[3], "T");
    EXPECT_STREQ(format[4], "aa");
    EXPECT_STREQ(format[29], "az");
    // The letter follows from the index: entry 4 is 'a' + 0 and entry 29 is 'a' + 25, which is z.
    // The loop runs to the end of the table, so a longer table fails here, because entry 30 would
    // be compared with the character after z.
    for (std::size_t i = 4; i < format.size(); ++i) {
        EXPECT_EQ(std::string(format[i]), std::string("a") + static_cast<char>('a' + (i - 4))) << i;
    }
}

// The second unit is the one directly below the first, and the rest is cut off, not rounded. 3725
// s is 1h 2m 5s and loses its 5 seconds; 172859 s is 2d 0h 0m 59s and shows 2d, because the hours
// are zero and the seconds are not moved up in their place.
TEST(DateTimeConvert, ShowsAtMostTwoUnitsAndNoZeroSecondUnit) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "0s"},          {59, "59s"},        {60, "1m"},       {61, "1m1s"},   {3599, "59m59s"},
        {3600, "1h"},       {3660, "1h1m"},     {3725, "1h2m"},   {86399, "23h59m"}, {86400, "1d"},
        {90061, "1d1h"},    {172859, "2d"},     {-5, "-5s"},      {-90061, "-1s"},
    };
    for (auto [seconds, text] : cases) {
        EXPECT_EQ(GameUtilities::DateTime::Convert(seconds), text) << seconds << " s";
    }
}

TEST(DateTimeNow, WritesLocalTimeWithItsOffset) {
    struct Case {
        double unixTime;
        int offset;
        const char* stamp;
    };
    // The rounded offset also moves the written time. 1172 s becomes 20 minutes, and 23:59:59 UTC
    // plus 20 minutes is 00:19:59. With the exact offset the time would be 00:19:31, and beside
    // +00:20 that would read back 28 seconds too early.
    const std::vector<Case> cases = {
        {kWinterMorning, kHour, "2026-12-23T10:04:26+01:00"},
        {kWinterMorning + 0.9, kHour, "2026-12-23T10:04:26+01:00"},  // whole seconds
        {kWinterMorning, -5 * kHour, "2026-12-23T04:04:26-05:00"},
        {kWinterMorning, 5 * kHour + 30 * 60, "2026-12-23T14:34:26+05:30"},
        {kWinterMorning, 0, "2026-12-23T09:04:26+00:00"},
        {1798759800.0, kHour, "2027-01-01T00:30:00+01:00"},  // 2026-12-31 23:30 UTC
        {1709164799.0, 1172, "2024-02-29T00:19:59+00:20"},     // an offset of 19m32s is written in minutes
        {1709164799.0, 0, "2024-02-28T23:59:59+00:00"},
    };
    for (const auto& c : cases) {
        ManualClock clock(c.unixTime, c.offset);
        EXPECT_EQ(GameUtilities::DateTime::Now(clock), c.stamp);
    }
}

TEST(DateTimeOffline, MeasuresWholeSecondsSinceAStamp) {
    struct Case {
        const char* stamp;
        double secondsLater;
        int offline;
    };
    // The clock stands at kWinterMorning + secondsLater, one hour east of UTC.
    const std::vector<Case> cases = {
        {"2026-12-23T10:04:26+01:00", 0, 0},
        {"2026-12-23T10:04:26+01:00", 90.4, 90},
        {"2026-12-23T10:04:26+01:00", 90.5, 90},  // halves to the even neighbour
        {"2026-12-23T10:04:26+01:00", 91.5, 92},
        {"2026-12-23T10:04:26+01:00", -30, -30},  // a stamp in the future
        {"2026-12-23T09:04:26Z", 10, 10},
        {"2026-12-23T09:04:26+00:00", 10, 10},
        {"2026-12-23T04:04:26-05:00", 10, 10},
        {"2026-12-22T10:04:26+01:00", 0, 86400},
        // Without an offset the stamp is local time at the offset in force now.
        {"2026-12-23T10:04:26", 5, 5},
    };
    for (const auto& c : cases) {
        // With this offset the stamp that has none, 10:04:26, means 09:04:26 UTC. That is
        // kWinterMorning itself, so five seconds later the answer is 5.
        ManualClock clock(kWinterMorning + c.secondsLater, kHour);
        EXPECT_EQ(GameUtilities::DateTime::Offline(c.stamp, clock), c.offline) << c.stamp << " + " << c.secondsLater;
    }
}

TEST(DateTimeOffline, ReadsBackWhatNowWrote) {
    for (int offset : {0, kHour, -7 * kHour, 5 * kHour + 45 * 60, 1172}) {
        // Now drops the quarter second, so the exact difference after three hours is 10800.25 s,
        // which rounds to 10800.
        ManualClock clock(kWinterMorning + 0.25, offset);
        std::string stamp = GameUtilities::DateTime::Now(clock);
        clock.Advance(3 * kHour);
        EXPECT_EQ(GameUtilities::DateTime::Offline(stamp, clock), 3 * kHour) << stamp;
    }
}

TEST(DateTimeOffline, AnAbsenceAcrossADaylightSavingChangeKeepsItsLength) {
    // Summer time starts at 2026-03-29 01:00 UTC: +01:00 before, +02:00 after.
    const double change = 1774746000.0;
    ManualClock clock(change - kHour, kHour);
    // From here on the offset depends on the moment asked about, so the stamp is written at +01:00
    // and the return is read at +02:00.
    clock.SetZone([change](double unixTime) { return unixTime < change ? kHour : 2 * kHour; });
    std::string stamp = GameUtilities::DateTime::Now(clock);
    EXPECT_EQ(stamp, "2026-03-29T01:00:00+01:00");

    clock.Advance(2 * kHour);
    EXPECT_EQ(GameUtilities::DateTime::Now(clock), "2026-03-29T04:00:00+02:00");
    // The wall clock went from 01:00 to 04:00, three hours, but the two stamps are 00:00 and 02:00
    // UTC. Subtracting local times would count an hour too many.
    EXPECT_EQ(GameUtilities::DateTime::Offline(stamp, clock), 2 * kHour);
}

// A clock that fails the test when it is read.
class UntouchableClock : public Clock {
public:
    double UnixTime() const override {
        // ADD_FAILURE records the failure and carries on, so a value still has to be returned.
        ADD_FAILURE() << "the clock was read";
        return 0;
    }
    int UtcOffsetSeconds(double) const override {
        ADD_FAILURE() << "the clock was read";
        return 0;
    }
};

TEST(DateTimeOffline, AnEmptyStampIsZeroWithoutReadingTheClock) {
    UntouchableClock clock;
    EXPECT_EQ(GameUtilities::DateTime::Offline("", clock), 0);
}

TEST(DateTimeOffline, AnUnreadableStampCountsAsZeroAndIsLogged) {
    const std::vector<const char*> stamps = {
        "yesterday",
        "2026-12-23 10:04:26",         // no T
        "2026-13-01T00:00:00+00:00",   // month 13
        "2026-02-29T00:00:00+00:00",   // not a leap year
        "2026-12-23T24:00:00+00:00",
        "2026-12-23T10:04:26+1:00",
        "2026-12-23T10:04:26+01:00 ",
        "12/23/2026 10:04:26 AM",
    };
    ManualClock clock(kWinterMorning, kHour);
    for (const char* stamp : stamps) {
        // A fresh capture for each stamp keeps an earlier log line from answering for a later one.
        // The log check matters because the clock stands at 10:04:26+01:00: the stamp with the
        // trailing space would give 0 even if it were accepted.
        LogCapture log;
        EXPECT_EQ(GameUtilities::DateTime::Offline(stamp, clock), 0) << stamp;
        EXPECT_TRUE(log.Contains(stamp)) << stamp;
    }
}

// One element is written three times, so text that was appended, or left over from the longer
// 12.3K, would show.
TEST(StringToText, TheElementShowsExactlyTheContent) {
    Text text;
    GameUtilities::String::ToText(text, "12.3K");
    EXPECT_EQ(text.text, "12.3K");
    GameUtilities::String::ToText(text, "1h");
    EXPECT_EQ(text.text, "1h");
    GameUtilities::String::ToText(text, "");
    EXPECT_EQ(text.text, "");
}

}  // namespace
