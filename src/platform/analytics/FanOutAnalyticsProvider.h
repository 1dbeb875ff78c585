#pragma once

#include <vector>

#include "platform/analytics/AnalyticsProvider.h"

// Hands every event to several providers in order: the local file and the backend's intake.
class FanOutAnalyticsProvider : public AnalyticsProvider {
public:
    explicit FanOutAnalyticsProvider(std::vector<AnalyticsProvider*> targets);

    void LogEvent(const AnalyticsEvent& event) override;

private:
    std::vector<AnalyticsProvider*> targets;
};
