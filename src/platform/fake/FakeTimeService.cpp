/*
 * Queues time requests and settles them on Poll, where the first source that applies decides:
 * network, failure, fixed answer, clock.
 */
#include "platform/fake/FakeTimeService.h"

#include <cmath>

#include "platform/engine/Clock.h"
#include "platform/fake/FakeReachability.h"

namespace {

// Rounds down, also below zero: 12.9 gives "12" and -0.5 gives "-1", where a bare cast would give
// "0".
std::string WholeSeconds(double unixTime) {
    return std::to_string(static_cast<long long>(std::floor(unixTime)));
}

}  // namespace

FakeTimeService::FakeTimeService(const FakeReachability& network) : network(network) {}

PendingPtr<std::string> FakeTimeService::GetTime() {
    ++requests;
    auto pending = MakePending<std::string>();
    queued.push_back(pending);
    return pending;
}

void FakeTimeService::Poll() {
    if (holding) {
        return;
    }
    std::vector<PendingPtr<std::string>> due;
    due.swap(queued);
    for (auto& request : due) {
        if (!network.connected) {
            request->Reject(kNoNetworkError);
        } else if (!failure.empty()) {
            request->Reject(failure);
        } else if (answer) {
            request->Resolve(*answer);
        } else if (clock != nullptr) {
            // The clock is read at Poll, so time that passes while a request waits shows in its
            // answer.
            request->Resolve(WholeSeconds(clock->UnixTime()));
        } else {
            request->Reject("the time service has no time to tell");
        }
    }
}

// Wins over clock until answer is reset.
void FakeTimeService::SetUnixTime(double unixTime) { answer = WholeSeconds(unixTime); }
