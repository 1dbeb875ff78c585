#pragma once

#include <string>

#include "platform/backend/Pending.h"

// Any answer to the reachability probe, whatever its status code.
struct ProbeAnswer {
    int status = 0;
    std::string body;
};

// Whether the backend can be reached.
class Reachability {
public:
    // The time-out of the start-up probe.
    static constexpr double kProbeTimeoutSeconds = 4.0;

    virtual ~Reachability() = default;

    // True when the device reports a usable network; asks nobody.
    virtual bool HasConnection() const = 0;
    // Fetches the probe page. Succeeds on any answer; fails only at the network level or on time-out.
    virtual PendingPtr<ProbeAnswer> Probe(double timeoutSeconds) = 0;
};
