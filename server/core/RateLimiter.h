#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/core/Response.h"
#include "server/storage/SqlDatabase.h"

namespace qf::server {

// Counts requests per caller (a uid, an address) and minute in the database, so every server process
// sees the same counts. On PostgreSQL an address's counter is spread over shard rows, as all players
// behind one address would otherwise queue on one row lock.
class RateLimiter {
public:
    // The limits of one request's caller.
    struct Caller {
        std::string uid;  // empty before sign-in
        std::string address;
        int64_t perUid = 0;
        int64_t perAddress = 0;
    };

    // Counts one request of caller at now inside tx; answers a 429 when a limit is passed.
    static std::optional<Response> Count(SqlTransaction& tx, const Caller& caller, int64_t now);
    // As Count, committed on its own: on PostgreSQL one statement outside a transaction block that does not
    // wait for the disk (a count lost in a crash costs nothing).
    static std::optional<Response> Admit(SqlDatabase& db, const Caller& caller, int64_t now);
};

}  // namespace qf::server
