#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/core/ServiceContext.h"

namespace qf::server {

// Push messages: devices register a token, operators queue messages, the game collects them when it polls;
// over HTTP a poll may wait on its connection for the first message.
class PushApi {
public:
    // The longest a poll may ask to wait for a message.
    static constexpr int kMaxWaitSeconds = 60;

    static Response Register(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body);
    // Gives a token up, so that another account may register it (a sign-out on a shared device).
    static Response Release(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body);
    static Response Messages(const ServiceContext& ctx, const std::string& uid,
                             const std::map<std::string, std::string>& query);
    // Queues a message for the device token, or for every registered device when token is empty;
    // answers how many were queued, or nullopt with error set.
    static std::optional<int64_t> Send(SqlDatabase& db, int64_t now, const std::string& from, const std::string& title,
                                       const std::string& body, const std::string& token, std::string* error);

    // The wait parameter of a poll: 0 when absent, nullopt unless a whole number from 0 to kMaxWaitSeconds.
    static std::optional<int> WaitSeconds(const std::map<std::string, std::string>& query);
    // The highest id of the message queue, 0 when it is empty: where looking for new messages starts.
    static int64_t LatestQueued(SqlDatabase& db);
    // The tokens of messages queued with an id above after (delivered or not); raises *latest to the highest id seen.
    static std::vector<std::string> QueuedSince(SqlDatabase& db, int64_t after, int64_t* latest);
};

}  // namespace qf::server
