#pragma once

#include "platform/engine/Clock.h"

// A wall clock a fixed number of seconds off another: a run of the program that starts "two hours
// later" without waiting for them. The zone's offset is the one of the shifted moment.
class ShiftedClock : public Clock {
public:
    ShiftedClock(const Clock& base, double offsetSeconds) : base(base), offset(offsetSeconds) {}

    double UnixTime() const override { return base.UnixTime() + offset; }
    int UtcOffsetSeconds(double unixTime) const override { return base.UtcOffsetSeconds(unixTime); }

private:
    const Clock& base;
    double offset;
};
