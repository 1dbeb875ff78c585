#pragma once

#include <memory>

#include "platform/backend/Backend.h"
#include "platform/backend/ProtocolAnalytics.h"
#include "platform/backend/ProtocolAuth.h"
#include "platform/backend/ProtocolClient.h"
#include "platform/backend/ProtocolDatabase.h"
#include "platform/backend/ProtocolGameAccounts.h"
#include "platform/backend/ProtocolPush.h"
#include "platform/backend/ProtocolReachability.h"
#include "platform/backend/ProtocolRemoteConfig.h"
#include "platform/backend/ProtocolShortLinks.h"
#include "platform/backend/ProtocolTimeService.h"

// A backend that speaks the server's protocol over a transport: the same requests reach a server
// through sockets or its core in-process.
class ProtocolBackend : public Backend {
public:
    ProtocolBackend(std::unique_ptr<BackendTransport> transport, BackendOptions options);
    ProtocolBackend(const ProtocolBackend&) = delete;
    ProtocolBackend& operator=(const ProtocolBackend&) = delete;

    void Poll() override;
    PendingPtr<std::string> CheckDependencies() override;

    AuthService& Auth() override { return auth; }
    GameAccountService& GameAccounts() override { return gameAccounts; }
    RealtimeDatabase& Database() override { return database; }
    RemoteConfig& Config() override { return config; }
    ShortLinks& Links() override { return links; }
    PushService& Push() override { return push; }
    TimeService& Time() override { return time; }
    Reachability& Network() override { return network; }
    AnalyticsProvider& Analytics() override { return analytics; }

private:
    // Declared first: the services hand their completions to it and must go before it does.
    std::unique_ptr<BackendTransport> transport;
    ProtocolClient client;
    ProtocolAuth auth;
    ProtocolGameAccounts gameAccounts;
    ProtocolDatabase database;
    ProtocolRemoteConfig config;
    ProtocolShortLinks links;
    ProtocolPush push;
    ProtocolTimeService time;
    ProtocolReachability network;
    ProtocolAnalytics analytics;
};
