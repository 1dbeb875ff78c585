/*
 * Creates the game's spdlog logger on first use and sets its level from a name. SetLevel goes
 * through Get, so it works before anything has been logged.
 */
#include "platform/engine/Log.h"

#include <array>
#include <utility>

#include <spdlog/sinks/stdout_color_sinks.h>

spdlog::logger& Log::Get() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        // Looked up first because spdlog throws when a name is registered twice.
        auto made = spdlog::get(kName);
        if (!made) {
            made = spdlog::stderr_color_mt(kName);
        }
        spdlog::set_default_logger(made);
        return made;
    }();
    return *logger;
}

bool Log::SetLevel(std::string_view levelName) {
    // Names match exactly, case included, so "Warn" counts as unknown.
    static constexpr std::array<std::pair<std::string_view, spdlog::level::level_enum>, 8> kLevels = {{
        {"trace", spdlog::level::trace},
        {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},
        {"warning", spdlog::level::warn},
        {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},
        {"critical", spdlog::level::critical},
        {"off", spdlog::level::off},
    }};
    for (const auto& [name, level] : kLevels) {
        if (name == levelName) {
            Get().set_level(level);
            return true;
        }
    }
    // Get().level() is still the old level here, which the message reports.
    Get().warn("Unknown log level \"{0}\"; keeping {1}", levelName,
               spdlog::level::to_string_view(Get().level()));
    return false;
}
