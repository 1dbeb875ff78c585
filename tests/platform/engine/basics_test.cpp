/*
 * Checks the engine's small building blocks on their own: the manual and the real clock, seeded
 * random draws, colours as text and bytes, and log levels. The time zone and the log level belong
 * to the whole process, so the tests that change them also set them again before they end.
 */
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Clock.h"
#include "platform/engine/Color.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Random.h"

namespace {

TEST(ClockTest, ManualClockMovesOnlyWhenToldAndFollowsItsZone) {
    ManualClock clock(1000.0, 3600);
    EXPECT_EQ(clock.UnixTime(), 1000.0);
    // A quarter is exact in binary, so the sum can be compared without a tolerance.
    clock.Advance(0.25);
    EXPECT_EQ(clock.UnixTime(), 1000.25);
    clock.Set(1798027466.0);
    EXPECT_EQ(clock.UtcOffsetSeconds(clock.UnixTime()), 3600);

    // Summer time from a given moment on.
    clock.SetZone([](double t) { return t < 1774746000.0 ? 3600 : 7200; });
    // The zone function compares with <, so the second before the change still has 3600 and the
    // moment itself has 7200.
    EXPECT_EQ(clock.UtcOffsetSeconds(1774745999.0), 3600);
    EXPECT_EQ(clock.UtcOffsetSeconds(1774746000.0), 7200);
    // A fixed offset replaces the zone function: the same moment gave 7200 just before.
    clock.SetUtcOffset(-18000);
    EXPECT_EQ(clock.UtcOffsetSeconds(1774746000.0), -18000);
}

TEST(ClockTest, RealClockTakesTheOffsetFromTheProcessZone) {
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned; nullopt keeps an unset
    // variable apart from an empty one.
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    // A POSIX rule that needs no zone files: one hour ahead of UTC, two from the last Sunday in
    // March to the last in October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    RealClock clock;
    EXPECT_EQ(clock.UtcOffsetSeconds(1768435200.0), 3600);  // 2026-01-15
    EXPECT_EQ(clock.UtcOffsetSeconds(1784073600.0), 7200);  // 2026-07-15
    if (previous) {
        setenv("TZ", previous->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    // Two readings of the system clock bracket the one under test, so no fixed time is needed.
    double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    double now = clock.UnixTime();
    double after = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(RandomTest, TheSameSeedReplaysTheSameDraws) {
    Random a(42);
    Random b(42);
    for (int i = 0; i < 100; ++i) {
        // Whole and fractional draws alternate, so the two generators must stay in step across
        // both kinds.
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        ASSERT_EQ(a.Value(), b.Value());
    }
}

TEST(RandomTest, DrawsStayInTheirRangeAndCoverIt) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is left out for whole numbers, so the five values from -2 to 2 are
        // possible; the float overload below may return its upper bound.
        int n = random.Range(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LT(n, 3);
        seen.insert(n);
        float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        float f = random.Range(5.0f, 6.0f);
        ASSERT_GE(f, 5.0f);
        ASSERT_LE(f, 6.0f);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(random.Range(4, 4), 4);
    EXPECT_EQ(random.Range(4, 1), 4);
}

TEST(ColorTest, HexTextParsesOnlyTheTwoTagForms) {
    EXPECT_EQ(Color::FromHex("#FF8000"), Color::FromBytes(255, 128, 0, 255));
    EXPECT_EQ(Color::FromHex("#ff800080"), Color::FromBytes(255, 128, 0, 128));
    // In turn: empty, no #, five digits, seven digits, letters beyond F, ten digits, and a space
    // among the digits.
    for (const char* bad : {"", "FF8000", "#FF800", "#FF80000", "#GG8000", "#FF8000FF00", "#FF 800"}) {
        EXPECT_EQ(Color::FromHex(bad), std::nullopt) << '"' << bad << '"';
    }
    // The bytes are 0x12, 0x34, 0x56 and 0x78, so swapped channels would show.
    EXPECT_EQ(Color::FromBytes(18, 52, 86, 120).ToHex(), "#12345678");
    // Every byte value must survive the way into a colour and back, so a conversion that loses one
    // step fails.
    for (int v = 0; v < 256; ++v) {
        auto byte = static_cast<std::uint8_t>(v);
        ASSERT_EQ(Color::FromBytes(byte, byte, byte, byte).ToBytes()[0], byte);
    }
}

TEST(LogTest, LevelsAreSetByNameAndAnUnknownNameIsRefused) {
    LogCapture capture;
    ASSERT_TRUE(Log::SetLevel("warning"));
    Log::Get().info("hidden");
    // Goes through spdlog's default logger and must land in the same capture as the messages of
    // Log.
    spdlog::warn("Failed to register task with {0}", "token");
    // The refusal is logged as a warning itself, which is the second line the capture expects.
    EXPECT_FALSE(Log::SetLevel("loud"));
    EXPECT_EQ(Log::Get().level(), spdlog::level::warn);
    ASSERT_TRUE(Log::SetLevel("info"));
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"warning: Failed to register task with token",
                                                          "warning: Unknown log level \"loud\"; keeping warning"}));
}

}  // namespace

