#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/fake/FakeRealtimeDatabase.h"
#include "platform/fake/FakeReachability.h"
#include "platform/fake/FakeShortLinks.h"
#include "platform/fake/FakeTimeService.h"

// A backend for tests whose network and database live in memory; the other services answer as
// the "off" backend does (every call fails with "no network"). Completions arrive on Poll.
class FakeBackend : public Backend {
public:
    FakeReachability network;
    FakeRealtimeDatabase database{network};
    // Fails every request until a test gives it an answer or a clock.
    FakeTimeService time{network};
    FakeShortLinks links{network};

    FakeBackend();
    ~FakeBackend() override;

    void Poll() override;
    // "available" while the network is on.
    PendingPtr<std::string> CheckDependencies() override;

    AuthService& Auth() override { return off->Auth(); }
    GameAccountService& GameAccounts() override { return off->GameAccounts(); }
    RealtimeDatabase& Database() override { return database; }
    RemoteConfig& Config() override { return off->Config(); }
    ShortLinks& Links() override { return links; }
    PushService& Push() override { return off->Push(); }
    TimeService& Time() override { return time; }
    Reachability& Network() override { return network; }
    AnalyticsProvider& Analytics() override { return off->Analytics(); }

private:
    std::unique_ptr<Backend> off;
    std::vector<PendingPtr<std::string>> checks;
};
