/*
 * Drives the in-memory services and the off backend from one Poll, which also settles the
 * dependency checks asked for since the last one.
 */
#include "platform/fake/FakeBackend.h"

#include "platform/backend/OfflineTransport.h"

FakeBackend::FakeBackend() : off(MakeOffBackend()) {}

FakeBackend::~FakeBackend() = default;

void FakeBackend::Poll() {
    off->Poll();
    network.Poll();
    database.Poll();
    time.Poll();
    links.Poll();
    std::vector<PendingPtr<std::string>> due;
    // The list is emptied first, so a check added during the loop waits for the next Poll.
    due.swap(checks);
    for (auto& check : due) {
        if (network.connected) {
            check->Resolve("available");
        } else {
            check->Reject(kNoNetworkError);
        }
    }
}

PendingPtr<std::string> FakeBackend::CheckDependencies() {
    auto pending = MakePending<std::string>();
    checks.push_back(pending);
    return pending;
}
