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
    const std::string upsert =
        "INSERT INTO world_total (shard, n) VALUES (?, ?) ON CONFLICT (shard) DO UPDATE SET n = world_total.n + excluded.n";
    if (tx.Dialect() != SqlDialect::Postgres) {
        // In-process, two plain statements cost less than one that sums in its RETURNING.
        tx.Execute(upsert, {shard, by});
        return Read(tx).value_or(0);
    }
    // The statement sees its own change only through RETURNING.
    auto rows = tx.Query("WITH added AS (" + upsert + " RETURNING n) SELECT (SELECT n FROM added) + "
                         "(SELECT COALESCE(SUM(n), 0) FROM world_total WHERE shard <> ?)",
                         {shard, by, shard});
    return rows.empty() ? 0 : rows[0].Int(0);
}

}  // namespace qf::server
