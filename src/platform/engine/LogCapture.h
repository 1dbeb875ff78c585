#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// For tests: records what the game logger writes while it lives, as "level: message" lines
// (levels "trace", "debug", "info", "warning", "error", "critical").
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // True when a recorded line contains the text.
    bool Contains(std::string_view text) const;

private:
    class Sink;
    std::shared_ptr<Sink> sink;
};
