#pragma once

#include <memory>
#include <vector>

#include "platform/backend/BackendTransport.h"

namespace qf::server {
class Service;
}

// The protocol without sockets: each request goes to the server's core in-process. A request
// sent during one frame is answered during the next Poll, as a network would, never inside Send.
class EmbeddedTransport : public BackendTransport {
public:
    explicit EmbeddedTransport(std::shared_ptr<qf::server::Service> service);
    ~EmbeddedTransport() override;

    void Send(WireRequest request, Completion done) override;
    void Poll() override;
    // The backend is on this device: it is always reachable.
    bool HasConnection() const override { return true; }

private:
    struct Queued {
        WireRequest request;
        Completion done;
    };

    std::shared_ptr<qf::server::Service> service;
    std::vector<Queued> queued;
};
