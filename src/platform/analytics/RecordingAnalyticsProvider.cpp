/*
 * Copies each event to the end of a public list.
 */
#include "platform/analytics/RecordingAnalyticsProvider.h"

void RecordingAnalyticsProvider::LogEvent(const AnalyticsEvent& event) { events.push_back(event); }
