#pragma once

#include <string>

#include "platform/backend/Pending.h"

// The time service: the server's clock, not the device's.
class TimeService {
public:
    virtual ~TimeService() = default;

    // The answer text of the time page: Unix seconds, for example "1798027466". Parsing is the caller's.
    virtual PendingPtr<std::string> GetTime() = 0;
};
