#include "server/core/RateLimiter.h"

#include "server/core/Crypto.h"
#include "server/core/Reply.h"

namespace qf::server {
namespace {

constexpr uint32_t kAddressShards = 32;

int64_t Count(SqlTransaction& tx, const std::string& caller, int64_t minute, int64_t shard) {
    tx.Execute("INSERT INTO rate_counter (caller, minute, shard, n) VALUES (?, ?, ?, 1) "
               "ON CONFLICT (caller, minute, shard) DO UPDATE SET n = rate_counter.n + 1",
               {caller, minute, shard});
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
        if (!uid.empty() && Count(tx, "u:" + uid, minute, 0) > perUid) {
            refusal = Reply::RateLimited(retryAfter, "too many requests from this account; try again later");
        } else if (Count(tx, "a:" + address, minute, Crypto::RandomBelow(kAddressShards)) > perAddress) {
            refusal = Reply::RateLimited(retryAfter, "too many requests from this address; try again later");
        }
        // Old minutes are cleared now and then rather than by every request.
        if (Crypto::RandomBelow(1000) == 0) tx.Execute("DELETE FROM rate_counter WHERE minute < ?", {minute - 1});
        return true;
    });
    return refusal;
}

}  // namespace qf::server
