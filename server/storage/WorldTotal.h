#pragma once

#include <cstdint>
#include <optional>

#include "server/storage/SqlTransaction.h"

namespace qf::server {

// Trees/treecount, kept as a sum over shard rows: on PostgreSQL each increment adds to one shard chosen at
// random, so concurrent writers seldom wait on one row lock (SQLite adds to one), and a read sums all shards
// in one statement.
class WorldTotal {
public:
    static constexpr uint32_t kShards = 64;

    // The total, or nullopt when nothing was ever added.
    static std::optional<int64_t> Read(SqlTransaction& tx);
    // Adds by and answers the total right after, including this addition (on PostgreSQL in one statement).
    static int64_t Add(SqlTransaction& tx, int64_t by);
};

}  // namespace qf::server
