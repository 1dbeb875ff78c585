#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/core/ServiceContext.h"

namespace qf::server {

// Intake of the game's batched analytics events within daily quotas, their roll-up into counts after the
// retention period, and the operators' report of counts by event and day.
class AnalyticsApi {
public:
    static constexpr size_t kMaxEvents = 500;
    static constexpr size_t kMaxBody = 1 << 20;

    // Takes the events of body, whose request body was bodyBytes long.
    static Response Intake(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body,
                           size_t bodyBytes);
    // Rolls up one batch of the events older than retentionDays before now into counts by day and event,
    // and drops them; answers how many there were (0: nothing left to roll up, or retention is off).
    static int64_t RollUp(SqlDatabase& db, int64_t now, int64_t retentionDays);
    // Lines "DAY EVENT COUNT", ordered by day and event.
    static std::string Report(SqlDatabase& db);
};

}  // namespace qf::server
