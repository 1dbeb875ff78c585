#pragma once

#include <deque>

#include "platform/analytics/AnalyticsProvider.h"
#include "platform/backend/ProtocolClient.h"

// The analytics intake over the protocol. Events wait in a bounded queue and leave in batches,
// when enough have gathered or the oldest has waited BackendOptions::analyticsFlushSeconds.
// Events logged while offline, and batches that fail, are dropped: delivery is best effort.
class ProtocolAnalytics : public AnalyticsProvider {
public:
    explicit ProtocolAnalytics(ProtocolClient& client);

    void LogEvent(const AnalyticsEvent& event) override;

    // Sends a batch when one is due.
    void Poll();

private:
    ProtocolClient& client;
    std::deque<nlohmann::json> queue;
    double oldestQueuedAt = 0;  // monotonic seconds
    bool sending = false;
};
