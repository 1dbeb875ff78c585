#pragma once

#include "platform/backend/ProtocolClient.h"
#include "platform/backend/Reachability.h"

// The device's network report and the probe page named by BackendOptions::probeTarget.
class ProtocolReachability : public Reachability {
public:
    explicit ProtocolReachability(ProtocolClient& client);

    bool HasConnection() const override;
    PendingPtr<ProbeAnswer> Probe(double timeoutSeconds) override;

private:
    ProtocolClient& client;
};
