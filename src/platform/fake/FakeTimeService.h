#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/TimeService.h"

class Clock;
class FakeReachability;

// A time service a test scripts: it answers with a set text or the seconds of a clock, fails on
// demand, or holds its requests unanswered until released. Answers arrive on Poll.
class FakeTimeService : public TimeService {
public:
    // Answers of the server: a fixed text when set, else the whole seconds of `clock`.
    std::optional<std::string> answer;
    const Clock* clock = nullptr;
    // Every request fails with this error while it is not empty.
    std::string failure;
    // Requests wait unanswered while set; they are answered on the first Poll after it is cleared.
    bool holding = false;
    // Requests received so far.
    int requests = 0;

    explicit FakeTimeService(const FakeReachability& network);

    PendingPtr<std::string> GetTime() override;
    // Answers the requests waiting, unless holding: "no network" while the network is off.
    void Poll();
    // The requests sent and not answered yet.
    std::size_t Waiting() const { return queued.size(); }
    // Answers with this moment from now on.
    void SetUnixTime(double unixTime);

private:
    const FakeReachability& network;
    std::vector<PendingPtr<std::string>> queued;
};
