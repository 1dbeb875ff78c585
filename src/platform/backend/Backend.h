#pragma once

#include <string>

#include "platform/analytics/AnalyticsProvider.h"
#include "platform/backend/AuthService.h"
#include "platform/backend/GameAccountService.h"
#include "platform/backend/Pending.h"
#include "platform/backend/PushMessaging.h"
#include "platform/backend/Reachability.h"
#include "platform/backend/RealtimeDatabase.h"
#include "platform/backend/RemoteConfig.h"
#include "platform/backend/ShortLinks.h"
#include "platform/backend/TimeService.h"

// The hosted backend as the game sees it. Every request returns at once; its result completes
// during a later Poll, which the game calls once per frame on the main thread. Nothing here runs
// on another thread and nothing throws.
class Backend {
public:
    virtual ~Backend() = default;

    // Advances requests in flight and delivers completions and events.
    virtual void Poll() = 0;

    // The component check: the status of the backend, "available" when it is usable.
    virtual PendingPtr<std::string> CheckDependencies() = 0;

    // The services; each lives as long as the backend.
    virtual AuthService& Auth() = 0;
    virtual GameAccountService& GameAccounts() = 0;
    virtual RealtimeDatabase& Database() = 0;
    virtual RemoteConfig& Config() = 0;
    virtual ShortLinks& Links() = 0;
    virtual PushService& Push() = 0;
    virtual TimeService& Time() = 0;
    virtual Reachability& Network() = 0;
    // The analytics intake: batches events and sends them; drops them while offline.
    virtual AnalyticsProvider& Analytics() = 0;
};
