#include "server/storage/WorldTotal.h"

#include "server/core/Crypto.h"

namespace qf::server {

std::optional<int64_t> WorldTotal::Read(SqlTransaction& tx) {
    auto rows = tx.Query("SELECT SUM(n) FROM world_total");
    if (rows.empty() || rows[0].IsNull(0)) return std::nullopt;
    return rows[0].Int(0);
}

int64_t WorldTotal::Add(SqlTransaction& tx, int64_t by) {
    int64_t shard = Crypto::RandomBelow(kShards);
    tx.Execute("INSERT INTO world_total (shard, n) VALUES (?, ?) ON CONFLICT (shard) DO UPDATE SET n = world_total.n + excluded.n",
               {shard, by});
    return Read(tx).value_or(0);
}

}  // namespace qf::server
