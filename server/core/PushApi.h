#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/core/ServiceContext.h"

namespace qf::server {

// Push messages: devices register a token, operators queue messages, the game collects them when it polls.
class PushApi {
public:
    static Response Register(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body);
    static Response Messages(const ServiceContext& ctx, const std::string& uid,
                             const std::map<std::string, std::string>& query);
    // Queues a message for the device token, or for every registered device when token is empty;
    // answers how many were queued, or nullopt with error set.
    static std::optional<int64_t> Send(SqlDatabase& db, int64_t now, const std::string& from, const std::string& title,
                                       const std::string& body, const std::string& token, std::string* error);
};

}  // namespace qf::server
