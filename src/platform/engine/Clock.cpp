/*
 * Supplies wall time and zone offsets, either from the system or from values set by hand.
 */
#include "platform/engine/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

double RealClock::UnixTime() const {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

int RealClock::UtcOffsetSeconds(double unixTime) const {
    // Floor rather than a plain cast, which would round times before 1970 towards zero: -0.5
    // belongs to second -1.
    std::time_t seconds = static_cast<std::time_t>(std::floor(unixTime));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        // A moment that cannot be converted counts as UTC.
        return 0;
    }
    return static_cast<int>(local.tm_gmtoff);
}

ManualClock::ManualClock(double unixTime, int utcOffsetSeconds) : now(unixTime), fixedOffset(utcOffsetSeconds) {}

double ManualClock::UnixTime() const {
    return now;
}

int ManualClock::UtcOffsetSeconds(double unixTime) const {
    // A zone rule, when set, wins over the fixed offset.
    return zone ? zone(unixTime) : fixedOffset;
}

void ManualClock::Set(double unixTime) {
    now = unixTime;
}

void ManualClock::Advance(double seconds) {
    now += seconds;
}

void ManualClock::SetUtcOffset(int seconds) {
    fixedOffset = seconds;
    // Without this the old rule would still hide the new offset.
    zone = nullptr;
}

void ManualClock::SetZone(std::function<int(double unixTime)> offsetAt) {
    zone = std::move(offsetAt);
}
