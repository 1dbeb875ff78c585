#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/BackendTransport.h"

// The transport of the "off" backend: the device never has a network, so every request fails
// with "no network" and the game's offline paths can be played.
class OfflineTransport : public BackendTransport {
public:
    void Send(WireRequest request, Completion done) override;
    void Poll() override;
    bool HasConnection() const override { return false; }

private:
    std::vector<Completion> failing;
};

// The "off" backend: nobody is signed in, nothing is stored, every call fails with "no network".
std::unique_ptr<Backend> MakeOffBackend();
