#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/core/Response.h"
#include "server/storage/SqlDatabase.h"

namespace qf::server {

// Counts requests per caller (a uid, an address) and minute in the database, so every server process
// sees the same counts. Address counters are spread over shards, as all players behind one address
// would otherwise meet on one row.
class RateLimiter {
public:
    // Counts one request of uid (may be empty) from address at now; answers a 429 when a limit is passed.
    static std::optional<Response> Admit(SqlDatabase& db, const std::string& uid, const std::string& address,
                                         int64_t now, int64_t perUid, int64_t perAddress);
};

}  // namespace qf::server
