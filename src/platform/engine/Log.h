#pragma once

#include <string_view>

#include <spdlog/spdlog.h>

// The game's named logger. It is also spdlog's default logger, so `spdlog::warn("... {0}", x)`
// and `Log::Get().warn(...)` write to the same place.
class Log {
public:
    static constexpr const char* kName = "quillfern";

    // Created on first use, writing to standard error.
    static spdlog::logger& Get();
    // Level by name ("trace", "debug", "info", "warning", "error", "critical", "off"), as read
    // from a setting. An unknown name leaves the level as it is, logs a warning and returns false.
    static bool SetLevel(std::string_view levelName);
};
