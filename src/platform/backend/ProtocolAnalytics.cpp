/*
 * Turns events into JSON as they are logged and holds them until a poll finds a batch due, a
 * signed-in user and no batch in flight. Logging and polling share the queue and the time its wait
 * began; the response callback clears the flag that holds back the next batch.
 */
#include "platform/backend/ProtocolAnalytics.h"

#include <chrono>

#include <spdlog/spdlog.h>

namespace {

// The intake takes at most 500 events and 1 MiB a request; batches stay well inside both.
constexpr size_t kMaxBatchEvents = 500;
constexpr size_t kMaxBatchBytes = 512 * 1024;
// A batch leaves as soon as this many events wait.
constexpr size_t kEagerBatchEvents = 50;
// Beyond this the oldest events are dropped, so a player who never signs in costs no memory.
constexpr size_t kMaxQueuedEvents = 2000;

nlohmann::json ToJson(const AnalyticsEvent& event) {
    nlohmann::json params = nlohmann::json::array();
    for (const auto& parameter : event.parameters) {
        nlohmann::json value;
        // The visitor stores whichever type the variant holds, so the JSON value keeps that type.
        std::visit([&value](const auto& v) { value = v; }, parameter.value);
        params.push_back({{"name", parameter.name}, {"value", value}});
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return {{"name", event.name},
            {"time", std::chrono::duration_cast<std::chrono::seconds>(now).count()},
            {"params", params}};
}

}  // namespace

ProtocolAnalytics::ProtocolAnalytics(ProtocolClient& client) : client(client) {}

void ProtocolAnalytics::LogEvent(const AnalyticsEvent& event) {
    if (!client.HasConnection()) return;
    // Only the first event into an empty queue starts the clock; later ones must not postpone the
    // flush.
    if (queue.empty()) oldestQueuedAt = client.Now();
    queue.push_back(ToJson(event));
    if (queue.size() > kMaxQueuedEvents) queue.pop_front();
}

void ProtocolAnalytics::Poll() {
    if (queue.empty() || sending) return;
    if (!client.HasConnection()) {
        queue.clear();
        return;
    }
    bool due = queue.size() >= kEagerBatchEvents || client.Now() - oldestQueuedAt >= client.Options().analyticsFlushSeconds;
    // Without a user the events stay queued, up to the cap, and leave after sign-in.
    if (!due || !client.User()) return;

    nlohmann::json events = nlohmann::json::array();
    size_t bytes = 0;
    while (!queue.empty() && events.size() < kMaxBatchEvents) {
        size_t size = queue.front().dump().size();
        // The first event is taken whatever its size; otherwise one over the limit would block the
        // queue for good.
        if (!events.empty() && bytes + size > kMaxBatchBytes) break;
        bytes += size;
        events.push_back(std::move(queue.front()));
        queue.pop_front();
    }
    // Events left behind by the limits start a new wait from now.
    oldestQueuedAt = client.Now();
    sending = true;
    // Counted before the move below empties the array.
    size_t count = events.size();
    auto request = ProtocolAnswer::Json("POST", "/v1/analytics", {{"events", std::move(events)}});
    client.Send(std::move(request), ProtocolClient::Access::User, [this, count](const WireResponse& response) {
        sending = false;
        std::string failure = ProtocolAnswer::Failure(response);
        if (!failure.empty()) spdlog::warn("{} analytics events were dropped: {}", count, failure);
    });
}
