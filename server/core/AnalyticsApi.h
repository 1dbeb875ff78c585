#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/core/ServiceContext.h"

namespace qf::server {

// Intake of the game's batched analytics events, and the operators' report of counts by event and day.
class AnalyticsApi {
public:
    static constexpr size_t kMaxEvents = 500;
    static constexpr size_t kMaxBody = 1 << 20;

    static Response Intake(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body);
    // Lines "DAY EVENT COUNT", ordered by day and event.
    static std::string Report(SqlDatabase& db);
};

}  // namespace qf::server
