#pragma once

#include <functional>
#include <vector>

#include "platform/backend/Reachability.h"

// A network a test switches on and off. Probes complete on the next Poll: answered with 200 "ok"
// while connected, failed with "no network" otherwise.
class FakeReachability : public Reachability {
public:
    bool connected = true;
    int probes = 0;

    bool HasConnection() const override { return connected; }
    PendingPtr<ProbeAnswer> Probe(double timeoutSeconds) override;

    void Poll();

private:
    std::vector<std::function<void()>> queued;
};
