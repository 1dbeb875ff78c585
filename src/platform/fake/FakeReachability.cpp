/*
 * Queues probes and settles them on Poll, by the connection state at that moment, not at the call.
 */
#include "platform/fake/FakeReachability.h"

#include <utility>

PendingPtr<ProbeAnswer> FakeReachability::Probe(double) {
    ++probes;
    auto pending = MakePending<ProbeAnswer>();
    queued.push_back([this, pending] {
        if (connected) {
            pending->Resolve({200, "ok"});
        } else {
            pending->Reject(kNoNetworkError);
        }
    });
    return pending;
}

void FakeReachability::Poll() {
    std::vector<std::function<void()>> due;
    // Completions run from a separate list, so a new probe can be queued meanwhile.
    due.swap(queued);
    for (auto& complete : due) {
        complete();
    }
}
