#include "server/core/RateLimiter.h"

#include "server/core/Crypto.h"
#include "server/core/Reply.h"

namespace qf::server {
namespace {

// SQLite writes one transaction at a time, so a single row per address costs nothing there; on
// PostgreSQL the rows of one address are spread so that its requests do not queue on one row lock.
uint32_t ShardsOf(SqlDialect dialect) { return dialect == SqlDialect::Postgres ? 32 : 1; }

int64_t Count(SqlTransaction& tx, SqlDialect dialect, const std::string& caller, int64_t minute, uint32_t shards) {
    int64_t shard = shards > 1 ? Crypto::RandomBelow(shards) : 0;
    const std::string upsert =
        "INSERT INTO rate_counter (caller, minute, shard, n) VALUES (?, ?, ?, 1) "
        "ON CONFLICT (caller, minute, shard) DO UPDATE SET n = rate_counter.n + 1 RETURNING n";
    if (shards == 1) {
        auto rows = tx.Query(upsert, {caller, minute, shard});
        return rows.empty() ? 0 : rows[0].Int(0);
    }
    if (dialect == SqlDialect::Postgres) {
        // One round trip: this shard's new count plus the other shards as they stand.
        auto rows = tx.Query("WITH up AS (" + upsert + ") SELECT (SELECT n FROM up) + "
                             "(SELECT COALESCE(SUM(n), 0) FROM rate_counter WHERE caller = ? AND minute = ? AND shard <> ?)",
                             {caller, minute, shard, caller, minute, shard});
        return rows.empty() ? 0 : rows[0].Int(0);
    }
    tx.Query(upsert, {caller, minute, shard});
    auto rows = tx.Query("SELECT SUM(n) FROM rate_counter WHERE caller = ? AND minute = ?", {caller, minute});
    return rows.empty() ? 0 : rows[0].Int(0);
}

}  // namespace

std::optional<Response> RateLimiter::Admit(SqlDatabase& db, const std::string& uid, const std::string& address,
                                           int64_t now, int64_t perUid, int64_t perAddress) {
    int64_t minute = now / 60;
    int64_t retryAfter = 60 - now % 60;
    std::optional<Response> refusal;
    db.Run([&](SqlTransaction& tx) {
        refusal.reset();
        if (db.Dialect() == SqlDialect::Postgres) {
            // A counter lost in a crash costs nothing; skip the wait for the disk.
            tx.Execute("SET LOCAL synchronous_commit TO OFF");
        }
        if (!uid.empty() && Count(tx, db.Dialect(), "u:" + uid, minute, 1) > perUid) {
            refusal = Reply::RateLimited(retryAfter, "too many requests from this account; try again later");
        } else if (Count(tx, db.Dialect(), "a:" + address, minute, ShardsOf(db.Dialect())) > perAddress) {
            refusal = Reply::RateLimited(retryAfter, "too many requests from this address; try again later");
        }
        // Old minutes are cleared now and then rather than by every request.
        if (Crypto::RandomBelow(1000) == 0) tx.Execute("DELETE FROM rate_counter WHERE minute < ?", {minute - 1});
        return true;
    });
    return refusal;
}

}  // namespace qf::server
