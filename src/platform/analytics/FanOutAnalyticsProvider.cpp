/*
 * Passes an event on to the non-null targets in list order; the pointers are borrowed, so the
 * targets must outlive this object.
 */
#include "platform/analytics/FanOutAnalyticsProvider.h"

#include <utility>

FanOutAnalyticsProvider::FanOutAnalyticsProvider(std::vector<AnalyticsProvider*> targets)
    : targets(std::move(targets)) {}

void FanOutAnalyticsProvider::LogEvent(const AnalyticsEvent& event) {
    for (AnalyticsProvider* target : targets) {
        if (target != nullptr) {
            target->LogEvent(event);
        }
    }
}
