#include "server/storage/WorldTotal.h"

#include "server/core/Crypto.h"

namespace qf::server {

std::optional<int64_t> WorldTotal::Read(SqlTransaction& tx) {
    auto rows = tx.Query("SELECT SUM(n) FROM world_total");
    if (rows.empty() || rows[0].IsNull(0)) return std::nullopt;
    return rows[0].Int(0);
}

int64_t WorldTotal::Add(SqlTransaction& tx, int64_t by) {
    static const std::string upsert =
        "INSERT INTO world_total (shard, n) VALUES (?, ?) ON CONFLICT (shard) DO UPDATE SET n = world_total.n + excluded.n";
    if (tx.Dialect() != SqlDialect::Postgres) {
        // SQLite writes one transaction at a time, so shards spare no wait there: one row takes every
        // addition and the sum reads it alone (with any rows an older server spread). In-process, two
        // plain statements cost less than one that sums in its RETURNING.
        tx.Execute(upsert, {int64_t(0), by});
        return Read(tx).value_or(0);
    }
    int64_t shard = Crypto::SpreadBelow(kShards);
    // The statement sees its own change only through RETURNING.
    auto rows = tx.Query("WITH added AS (" + upsert + " RETURNING n) SELECT (SELECT n FROM added) + "
                         "(SELECT COALESCE(SUM(n), 0) FROM world_total WHERE shard <> ?)",
                         {shard, by, shard});
    return rows.empty() ? 0 : rows[0].Int(0);
}

}  // namespace qf::server
