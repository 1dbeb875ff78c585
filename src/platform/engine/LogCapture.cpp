/*
 * Records the game logger's messages by hanging an extra sink on it for the life of the capture.
 * Messages below the logger's level do not reach the sink.
 */
#include "platform/engine/LogCapture.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "platform/engine/Log.h"

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> Lines() {
        // The base class holds this same mutex around sink_it_, so the copy cannot overlap a
        // message being recorded.
        std::lock_guard<std::mutex> lock(mutex_);
        return recorded;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        // Uses the raw payload, without the logger's pattern: a warning "x" becomes "warning: x".
        recorded.push_back(fmt::format("{}: {}", spdlog::level::to_string_view(message.level),
                                       std::string_view(message.payload.data(), message.payload.size())));
    }
    void flush_() override {}

private:
    std::vector<std::string> recorded;
};

LogCapture::LogCapture() : sink(std::make_shared<Sink>()) {
    Log::Get().sinks().push_back(sink);
}

LogCapture::~LogCapture() {
    auto& sinks = Log::Get().sinks();
    // Removes by pointer, so other captures alive at the same time keep recording.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

std::vector<std::string> LogCapture::lines() const {
    return sink->Lines();
}

bool LogCapture::Contains(std::string_view text) const {
    auto recorded = lines();
    return std::any_of(recorded.begin(), recorded.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}
