/*
 * Passes on the client's network state and fetches the configured probe target under the caller's
 * time-out.
 */
#include "platform/backend/ProtocolReachability.h"

ProtocolReachability::ProtocolReachability(ProtocolClient& client) : client(client) {}

bool ProtocolReachability::HasConnection() const {
    return client.HasConnection();
}

PendingPtr<ProbeAnswer> ProtocolReachability::Probe(double timeoutSeconds) {
    auto pending = MakePending<ProbeAnswer>();
    WireRequest request{"GET", client.Options().probeTarget};
    request.timeoutSeconds = timeoutSeconds;
    client.Send(std::move(request), ProtocolClient::Access::Anyone, [pending](const WireResponse& response) {
        if (!response.error.empty()) {
            pending->Reject(response.error);
            return;
        }
        // The status is handed over unjudged: a 503 resolves too, and the caller decides what it
        // means.
        pending->Resolve({response.status, response.body});
    });
    return pending;
}
