/*
 * Queues each request's completion and fails it at the next poll.
 */
#include "platform/backend/OfflineTransport.h"

#include "platform/backend/ProtocolBackend.h"

void OfflineTransport::Send(WireRequest, Completion done) {
    failing.push_back(std::move(done));
}

void OfflineTransport::Poll() {
    std::vector<Completion> due;
    // Emptying the queue first lets a completion call Send again; that request fails on the
    // following Poll.
    due.swap(failing);
    WireResponse failed;
    failed.error = kNoNetworkError;
    for (auto& done : due) done(failed);
}

std::unique_ptr<Backend> MakeOffBackend() {
    return std::make_unique<ProtocolBackend>(std::make_unique<OfflineTransport>(), BackendOptions{});
}
