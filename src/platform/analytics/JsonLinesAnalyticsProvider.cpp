/*
 * Turns events into JSON text and appends them to one file descriptor that is held from
 * construction to destruction. An event is stamped when it is logged, serialised by ToLine and
 * handed to a single write call. A descriptor of -1 marks a file that did not open, and one flag
 * shared by opening and writing limits the warnings to one per provider.
 */
#include "platform/analytics/JsonLinesAnalyticsProvider.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace {

double SystemUnixTime() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

JsonLinesAnalyticsProvider::JsonLinesAnalyticsProvider(const std::filesystem::path& file,
                                                       std::function<double()> unixTime)
    : file_(file), unixTime_(unixTime ? std::move(unixTime) : SystemUnixTime) {
    // O_APPEND puts each write at the current end of the file, so earlier runs are kept; mode 0600
    // gives a newly created file to its owner only.
    descriptor_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor_ < 0) {
        reportedFailure_ = true;
        spdlog::warn("Analytics events are dropped: cannot open {0}: {1}", file.string(), std::strerror(errno));
    }
}

JsonLinesAnalyticsProvider::~JsonLinesAnalyticsProvider() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::string JsonLinesAnalyticsProvider::ToLine(const AnalyticsEvent& event, double unixTime) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const AnalyticsParameter& parameter : event.parameters) {
        nlohmann::ordered_json entry;
        entry["name"] = parameter.name;
        // The visitor keeps the JSON type of the alternative held: an integer parameter level of 3
        // becomes {"name":"level","value":3}, not "3".
        std::visit([&entry](const auto& value) { entry["value"] = value; }, parameter.value);
        params.push_back(std::move(entry));
    }
    nlohmann::ordered_json line;
    line["name"] = event.name;
    line["time"] = unixTime;
    line["params"] = std::move(params);
    // Replacement keeps a line writable when a caller passes text that is not valid UTF-8.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesAnalyticsProvider::LogEvent(const AnalyticsEvent& event) {
    if (descriptor_ < 0) {
        return;
    }
    // One write per line, so an event is never split across lines by a crash or another writer.
    std::string line = ToLine(event, unixTime_()) + "\n";
    ssize_t written = ::write(descriptor_, line.data(), line.size());
    // Only the warning is limited to once; later events still try to write, so logging resumes if
    // the cause passes.
    if (written != static_cast<ssize_t>(line.size()) && !reportedFailure_) {
        reportedFailure_ = true;
        spdlog::warn("Analytics events are dropped: cannot write {0}: {1}", file_.string(),
                     written < 0 ? std::strerror(errno) : "short write");
    }
}
