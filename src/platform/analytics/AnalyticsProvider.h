#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One named parameter of an analytics event: text, a 64-bit integer or a double.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

// An analytics event: a name and its parameters in order.
struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
};

// Where analytics events go: a file, the backend's intake, or a test's recorder.
class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;
    // Never fails from the caller's point of view; a provider that cannot deliver drops the event.
    virtual void LogEvent(const AnalyticsEvent& event) = 0;
};
