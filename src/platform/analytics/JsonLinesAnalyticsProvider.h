#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/analytics/AnalyticsProvider.h"

// Appends each event as one JSON line to a file in the data directory, stamped with its Unix time, in
// the shape the backend's intake takes: {"name":...,"time":...,"params":[{"name":...,"value":...}]}.
class JsonLinesAnalyticsProvider : public AnalyticsProvider {
public:
    // Name of the file inside the player's data directory.
    static constexpr const char* kFileName = "analytics.jsonl";

    // Opens file for appending; unixTime stamps the events and defaults to the system clock. A file
    // that cannot be opened is reported once and the events are dropped.
    explicit JsonLinesAnalyticsProvider(const std::filesystem::path& file, std::function<double()> unixTime = {});
    ~JsonLinesAnalyticsProvider() override;
    JsonLinesAnalyticsProvider(const JsonLinesAnalyticsProvider&) = delete;
    JsonLinesAnalyticsProvider& operator=(const JsonLinesAnalyticsProvider&) = delete;

    void LogEvent(const AnalyticsEvent& event) override;

    // The line written for event at the given time, without the line break.
    static std::string ToLine(const AnalyticsEvent& event, double unixTime);

private:
    std::filesystem::path file_;
    std::function<double()> unixTime_;
    int descriptor_ = -1;
    bool reportedFailure_ = false;
};
