#pragma once

#include <functional>

// Wall-clock time for the stored time stamps. Frame and play time belong to the scene and its tasks.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 UTC, with fractions.
    virtual double UnixTime() const = 0;
    // The local zone's offset from UTC at that moment, in seconds (east positive).
    virtual int UtcOffsetSeconds(double unixTime) const = 0;
};

// The system clock; the offset comes from the process time zone, so it follows daylight saving.
class RealClock : public Clock {
public:
    double UnixTime() const override;
    int UtcOffsetSeconds(double unixTime) const override;
};

// A clock for tests: it stands still until moved, at a fixed offset or one given by a zone rule.
class ManualClock : public Clock {
public:
    explicit ManualClock(double unixTime = 1798027466.0, int utcOffsetSeconds = 0);

    double UnixTime() const override;
    int UtcOffsetSeconds(double unixTime) const override;

    void Set(double unixTime);
    void Advance(double seconds);
    // A fixed offset; replaces a zone rule.
    void SetUtcOffset(int seconds);
    // An offset that depends on the moment, e.g. a daylight-saving rule; replaces a fixed offset.
    void SetZone(std::function<int(double unixTime)> offsetAt);

private:
    double now;
    int fixedOffset;
    std::function<int(double)> zone;
};
