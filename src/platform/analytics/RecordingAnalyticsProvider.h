#pragma once

#include <vector>

#include "platform/analytics/AnalyticsProvider.h"

// Keeps every event in memory, in order, so that tests can read what the game reported.
class RecordingAnalyticsProvider : public AnalyticsProvider {
public:
    std::vector<AnalyticsEvent> events;

    void LogEvent(const AnalyticsEvent& event) override;
};
