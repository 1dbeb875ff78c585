/*
 * Counts requests in the rate_counter table, one count per caller and minute, and turns a passed
 * limit into a 429. Count and Admit share CountIn: Count works inside the caller's transaction,
 * while Admit runs by itself and asks for the relaxed commit.
 */
#include "server/core/RateLimiter.h"

#include "server/core/Crypto.h"
#include "server/core/Reply.h"

namespace qf::server {
namespace {

constexpr uint32_t kAddressShards = 32;

std::optional<Response> CountIn(SqlTransaction& tx, const RateLimiter::Caller& caller, int64_t now, bool relaxed) {
    // Windows are whole clock minutes: at now = 125 the minute is 2 and retryAfter is 60 - 5 = 55
    // seconds.
    int64_t minute = now / 60;
    // The prefixes keep a uid and an address with the same text from sharing a counter.
    std::string uidKey = "u:" + caller.uid, addressKey = "a:" + caller.address;
    int64_t byUid = 0, byAddress = 0;
    if (tx.Dialect() == SqlDialect::Postgres) {
        // One round trip: both counters up, the address's shards summed with the new count.
        int64_t shard = Crypto::SpreadBelow(kAddressShards);
        // All parts of a PostgreSQL statement read one snapshot, so the outer SUM cannot see the
        // increment made in a. That shard is left out of the sum and its returned n added: 7 in
        // the others and 3 here make 10.
        auto rows = tx.Query(
            "WITH u AS (INSERT INTO rate_counter (caller, minute, shard, n) SELECT ?, ?, 0, 1 WHERE ? "
            "ON CONFLICT (caller, minute, shard) DO UPDATE SET n = rate_counter.n + 1 RETURNING n), "
            "a AS (INSERT INTO rate_counter (caller, minute, shard, n) VALUES (?, ?, ?, 1) "
            "ON CONFLICT (caller, minute, shard) DO UPDATE SET n = rate_counter.n + 1 RETURNING n) "
            "SELECT COALESCE((SELECT n FROM u), 0), (SELECT n FROM a) + "
            "(SELECT COALESCE(SUM(n), 0) FROM rate_counter WHERE caller = ? AND minute = ? AND shard <> ?), "
            "set_config('synchronous_commit', CASE WHEN ? THEN 'off' ELSE current_setting('synchronous_commit') END, true)",
            {uidKey, minute, std::string(caller.uid.empty() ? "false" : "true"), addressKey, minute, shard, addressKey,
             minute, shard, std::string(relaxed ? "true" : "false")});
        if (!rows.empty()) {
            byUid = rows[0].Int(0);
            byAddress = rows[0].Int(1);
        }
    } else {
        // SQLite writes one transaction at a time, so one row per caller is no hot spot there.
        std::string sql = "INSERT INTO rate_counter (caller, minute, shard, n) VALUES (?, ?, 0, 1)";
        std::vector<SqlValue> params = {addressKey, minute};
        if (!caller.uid.empty()) {
            sql += ", (?, ?, 0, 1)";
            params.insert(params.end(), {uidKey, minute});
        }
        auto rows = tx.Query(sql + " ON CONFLICT (caller, minute, shard) DO UPDATE SET n = rate_counter.n + 1 "
                                   "RETURNING caller, n",
                             params);
        // Rows may return in any order, so each is matched by its caller key.
        for (const auto& row : rows) (row.Text(0) == addressKey ? byAddress : byUid) = row.Int(1);
    }
    // Old minutes are cleared now and then rather than by every request.
    if (Crypto::SpreadBelow(1000) == 0) tx.Execute("DELETE FROM rate_counter WHERE minute < ?", {minute - 1});
    int64_t retryAfter = 60 - now % 60;
    // The count includes this request, so a limit of 60 lets 60 through and refuses the 61st.
    if (!caller.uid.empty() && byUid > caller.perUid) {
        return Reply::RateLimited(retryAfter, "too many requests from this account; try again later");
    }
    if (byAddress > caller.perAddress) {
        return Reply::RateLimited(retryAfter, "too many requests from this address; try again later");
    }
    return std::nullopt;
}

}  // namespace

std::optional<Response> RateLimiter::Count(SqlTransaction& tx, const Caller& caller, int64_t now) {
    return CountIn(tx, caller, now, false);
}

std::optional<Response> RateLimiter::Admit(SqlDatabase& db, const Caller& caller, int64_t now) {
    std::optional<Response> refusal;
    // One statement on PostgreSQL, committed as it runs.
    db.RunAutocommit([&](SqlTransaction& tx) { refusal = CountIn(tx, caller, now, true); });
    return refusal;
}

}  // namespace qf::server
