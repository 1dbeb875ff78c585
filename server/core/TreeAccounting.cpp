#include "server/core/TreeAccounting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "server/core/Crypto.h"
#include "server/core/Reply.h"
#include "server/storage/SqlError.h"
#include "server/storage/TreeLedger.h"
#include "server/storage/WorldTotal.h"

namespace qf::server {
namespace {

constexpr int64_t kDay = 86400;
constexpr std::string_view kWorldTotalPath = "Trees/treecount";

// The whole trees of a player's totaltrees (on PostgreSQL the CTE "own", column whole, over the leaf at
// the path parameter): 0 when it holds no number. The game writes totaltrees from a single-precision
// float, so a whole tree may read as 2.9999998: the count is floored after a slack of 0.01 + 2^-23 of the
// trees. (SQLite's cast to INTEGER truncates, which is the floor of a count that is never negative.)
constexpr const char* kOwnPostgres =
    "own AS (SELECT floor(t + (0.01 + t * 1.1920928955078125e-07)) AS whole FROM "
    "(SELECT COALESCE((SELECT value::float8 FROM nodes WHERE path = ? AND jsonb_typeof(value::jsonb) = 'number'), 0) AS t) "
    "AS trees)";
// On SQLite, the whole trees uid may still add, from the uid and path parameters.
constexpr const char* kRoomSqlite =
    "SELECT CAST(t + (0.01 + t * 1.1920928955078125e-07) AS INTEGER) - "
    "COALESCE((SELECT credited FROM tree_ledger WHERE uid = ?), 0) FROM "
    "(SELECT COALESCE((SELECT CAST(value AS REAL) FROM nodes WHERE path = ? AND json_type(value) IN ('integer', 'real')), 0) "
    "AS t)";

// What an addition to the world total found: the day's changes with it, the whole trees the player could
// still add before it, and the total after it (none when it was refused).
struct Addition {
    int64_t used = 0;
    int64_t room = 0;
    std::optional<int64_t> after;
};

int64_t Room(const SqlRow& row, int column) { return std::max<int64_t>(0, static_cast<int64_t>(row.Double(column))); }

// PostgreSQL: the whole addition as one statement committed as it runs, so it costs one round trip and
// no transaction around it. It cannot take a lock before its snapshot is taken, so what concurrent
// requests of the same player may have changed is read through row locks, which see the latest version:
// the ledger and the day's quota rows (FOR UPDATE) and the account (FOR KEY SHARE: an account deleted
// meanwhile is not found, and a deletion that comes later waits for this statement). The ledger, quota
// and total are each written only after the one before succeeded, with its condition checked again on
// the row as the last writer left it. Two cases still see a row too late, a quota row or an id first
// written by a concurrent request of the same player; the statement then fails on purpose with
// kRaced (rolling all of it back) and is run again, now seeing that row. A player without a ledger row
// gets the fresh entry TreeLedger::Read describes (a full bucket at now).
constexpr const char* kRaced = "an addition raced another of its player";

struct AtOnce {
    bool account = false;
    Addition addition;
    std::optional<TreeAccounting::Applied> applied;
};

AtOnce AddAtOnce(SqlDatabase& db, const ServiceSettings& settings, const std::string& uid, int64_t by, int64_t day,
                 int64_t now, const std::string& id) {
    static const std::string sql =
        std::string("WITH acct AS (SELECT uid FROM accounts WHERE uid = ? FOR KEY SHARE), "
                    "prior AS (SELECT path, amount, answer FROM applied_increments WHERE uid = ? AND id = ?), "
                    "led AS (SELECT credited FROM tree_ledger WHERE uid = ? FOR UPDATE), "
                    "q AS (SELECT used FROM tree_quota WHERE uid = ? AND day = ? FOR UPDATE), ") +
        kOwnPostgres +
        ", ok AS (SELECT 1 FROM acct WHERE NOT EXISTS (SELECT 1 FROM prior) "
        "AND COALESCE((SELECT used FROM q), 0) + ?::bigint <= ? "
        "AND COALESCE((SELECT credited FROM led), 0) + ?::bigint <= (SELECT whole FROM own)), "
        "credit AS (INSERT INTO tree_ledger (uid, credited, peak, allowance, allowance_at, seeded) "
        "SELECT ?, ?::bigint, 0, ?, ?, 0 FROM ok "
        "ON CONFLICT (uid) DO UPDATE SET credited = tree_ledger.credited + excluded.credited "
        "WHERE tree_ledger.credited + excluded.credited <= (SELECT whole FROM own) RETURNING credited), "
        "quota AS (INSERT INTO tree_quota (uid, day, used) SELECT ?, ?, ?::bigint FROM credit "
        "ON CONFLICT (uid, day) DO UPDATE SET used = tree_quota.used + excluded.used "
        "WHERE tree_quota.used + excluded.used <= ? RETURNING used), "
        "added AS (INSERT INTO world_total (shard, n) SELECT ?, ?::bigint FROM quota "
        "ON CONFLICT (shard) DO UPDATE SET n = world_total.n + excluded.n RETURNING n), "
        "total AS (SELECT n + (SELECT COALESCE(SUM(n), 0) FROM world_total WHERE shard <> ?) AS n FROM added), "
        // The answer as Reply::Json writes it, so that a repeat gets the very text of the first.
        "recorded AS (INSERT INTO applied_increments (uid, id, path, amount, answer, at) "
        "SELECT ?, ?, ?, ?::bigint, '{\"after\":' || n || ',\"before\":' || (n - ?::bigint) || '}', ? "
        "FROM total WHERE ? <> '' ON CONFLICT (uid, id) DO NOTHING RETURNING 1) "
        "SELECT (SELECT count(*) FROM acct), COALESCE((SELECT used FROM q), 0), "
        "(SELECT whole FROM own) - COALESCE((SELECT credited FROM led), 0), "
        "(SELECT n FROM total), (SELECT path FROM prior), (SELECT amount FROM prior), (SELECT answer FROM prior), "
        // Read from a row, not folded into a constant when the statement is planned.
        "CASE WHEN (SELECT count(*) FROM credit) <> (SELECT count(*) FROM quota) "
        "OR (? <> '' AND (SELECT count(*) FROM total) <> (SELECT count(*) FROM recorded)) "
        "THEN CAST((SELECT '" +
        std::string(kRaced) +
        "' || count(*) FROM credit) AS integer) END";
    constexpr int kRuns = 20;
    for (int run = 1;; ++run) {
        int64_t shard = Crypto::SpreadBelow(WorldTotal::kShards);
        AtOnce result;
        try {
            db.RunAutocommit([&](SqlTransaction& tx) {
                auto rows = tx.Query(
                    sql, {uid, uid, id, uid, uid, day, "users/" + uid + "/totaltrees", by, settings.treeDailyLimit, by,
                          uid, by, settings.treeGrowthBurst, now, uid, day, by, settings.treeDailyLimit, shard, by,
                          shard, uid, id, std::string(kWorldTotalPath), by, by, now, id, id});
                if (rows.empty()) return;
                const SqlRow& row = rows[0];
                result.account = row.Int(0) > 0;
                if (!row.IsNull(4)) {
                    result.applied = TreeAccounting::Applied{row.Text(4), row.Int(5), row.Text(6)};
                    return;
                }
                result.addition.used = row.Int(1) + by;
                result.addition.room = Room(row, 2);
                if (!row.IsNull(3)) result.addition.after = row.Int(3);
            });
        } catch (const SqlError& e) {
            if (run >= kRuns || std::string_view(e.what()).find(kRaced) == std::string_view::npos) throw;
            continue;
        }
        return result;
    }
}

// SQLite: in-process statements cost no round trip, and a transaction has the database to itself, so the
// room is read before the ledger is written (SQLite runs an upsert from a CTE many times slower).
Addition AddStepByStep(SqlTransaction& tx, const ServiceSettings& settings, const std::string& uid, int64_t by,
                       int64_t day, int64_t now) {
    Addition addition;
    auto used = tx.Query("INSERT INTO tree_quota (uid, day, used) VALUES (?, ?, ?) "
                         "ON CONFLICT (uid, day) DO UPDATE SET used = tree_quota.used + excluded.used RETURNING used",
                         {uid, day, by});
    addition.used = used.empty() ? INT64_MAX : used[0].Int(0);
    if (addition.used > settings.treeDailyLimit) return addition;
    auto room = tx.Query(kRoomSqlite, {uid, "users/" + uid + "/totaltrees"});
    addition.room = room.empty() ? 0 : Room(room[0], 0);
    if (by > addition.room) return addition;
    tx.Execute("INSERT INTO tree_ledger (uid, credited, peak, allowance, allowance_at, seeded) VALUES (?, ?, 0, ?, ?, 0) "
               "ON CONFLICT (uid) DO UPDATE SET credited = tree_ledger.credited + excluded.credited",
               {uid, by, settings.treeGrowthBurst, now});
    addition.after = WorldTotal::Add(tx, by);
    return addition;
}

// The bucket of entry refilled up to now (a seed above the burst is kept until spent).
void Refill(TreeLedger::Entry& entry, const ServiceSettings& settings, int64_t now) {
    if (now > entry.allowanceAt && entry.allowance < settings.treeGrowthBurst) {
        double refill = settings.treeGrowthPerHour * static_cast<double>(now - entry.allowanceAt) / 3600.0;
        entry.allowance = std::min(settings.treeGrowthBurst, entry.allowance + refill);
    }
    entry.allowanceAt = std::max(entry.allowanceAt, now);
}

std::string Trees(double n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", n);
    return text;
}

Response OverQuota(int64_t day, int64_t now) {
    return Reply::RateLimited((day + 1) * kDay - now, "this player has changed Trees/treecount by as much as a day allows");
}

// The answer to an addition of by: its totals, or why it was refused.
Response Answer(const ServiceSettings& settings, const Addition& addition, int64_t by, int64_t day, int64_t now) {
    if (addition.used > settings.treeDailyLimit) return OverQuota(day, now);
    if (!addition.after) {
        return Reply::Error(403, "Trees/treecount grows by at most the whole trees this player's totaltrees has gained "
                                 "beyond its earlier additions: " +
                                     std::to_string(addition.room) + " now");
    }
    return Reply::Json(200, {{"before", *addition.after - by}, {"after", *addition.after}});
}

}  // namespace

std::optional<Response> TreeAccounting::Grow(SqlTransaction& tx, const ServiceSettings& settings,
                                             const std::string& uid, double trees, int64_t now) {
    TreeLedger::Entry entry = TreeLedger::Read(tx, uid, settings.treeGrowthBurst, now);
    if (trees <= entry.peak) return std::nullopt;
    Refill(entry, settings, now);
    double rise = trees - entry.peak;
    if (rise > entry.allowance + 1e-9) {
        double most = std::max(settings.treeGrowthBurst, entry.allowance);
        std::string why = "totaltrees may rise by " + Trees(entry.allowance) + " trees now (at most " +
                          Trees(settings.treeGrowthBurst) + " at once, " + Trees(settings.treeGrowthPerHour) +
                          " more each hour); this write raises it by " + Trees(rise);
        if (rise > most || settings.treeGrowthPerHour <= 0) return Reply::Error(403, why);
        double wait = std::ceil((rise - entry.allowance) / settings.treeGrowthPerHour * 3600.0);
        return Reply::RateLimited(std::max<int64_t>(1, static_cast<int64_t>(wait)), why);
    }
    entry.allowance -= rise;
    entry.peak = trees;
    TreeLedger::Write(tx, uid, entry);
    return std::nullopt;
}

Response TreeAccounting::AddToWorld(SqlTransaction& tx, const ServiceSettings& settings, const std::string& uid,
                                    int64_t by, int64_t now, const std::string& id, std::optional<Applied>* applied) {
    int64_t magnitude = by < 0 ? (by == INT64_MIN ? INT64_MAX : -by) : by;
    int64_t day = now / kDay;
    if (Crypto::SpreadBelow(1000) == 0) tx.Execute("DELETE FROM tree_quota WHERE day < ?", {day - 1});
    if (by < 1) {
        // Refused either way (and so nothing is counted); the day's bound decides which answer.
        auto used = tx.Query("SELECT used FROM tree_quota WHERE uid = ? AND day = ?", {uid, day});
        if (magnitude > settings.treeDailyLimit - (used.empty() ? 0 : used[0].Int(0))) return OverQuota(day, now);
        return Reply::Error(403, "Trees/treecount only grows, by whole trees; the server lowers it itself when an "
                                 "account that added trees is deleted");
    }
    if (!id.empty()) {
        auto rows = tx.Query("SELECT path, amount, answer FROM applied_increments WHERE uid = ? AND id = ?", {uid, id});
        if (!rows.empty()) {
            *applied = Applied{rows[0].Text(0), rows[0].Int(1), rows[0].Text(2)};
            return Response{};
        }
    }
    Addition addition = AddStepByStep(tx, settings, uid, by, day, now);
    Response answer = Answer(settings, addition, by, day, now);
    if (!id.empty() && answer.status == 200) {
        tx.Execute("INSERT INTO applied_increments (uid, id, path, amount, answer, at) VALUES (?, ?, ?, ?, ?, ?)",
                   {uid, id, std::string(kWorldTotalPath), by, answer.body, now});
    }
    return answer;
}

Response TreeAccounting::AddToWorldAtOnce(SqlDatabase& db, const ServiceSettings& settings, const std::string& uid,
                                          int64_t by, int64_t now, const std::string& id,
                                          std::optional<Applied>* applied) {
    int64_t day = now / kDay;
    if (Crypto::SpreadBelow(1000) == 0) {
        db.RunAutocommit([&](SqlTransaction& tx) { tx.Execute("DELETE FROM tree_quota WHERE day < ?", {day - 1}); });
    }
    AtOnce done = AddAtOnce(db, settings, uid, by, day, now, id);
    if (!done.account) return Reply::Error(401, "the account of this token no longer exists");
    if (done.applied && applied) {
        *applied = std::move(done.applied);
        return Response{};
    }
    return Answer(settings, done.addition, by, day, now);
}

double TreeAccounting::Forget(SqlTransaction& tx, const std::string& uid) {
    auto rows = tx.Query("SELECT peak FROM tree_ledger WHERE uid = ?", {uid});
    double peak = rows.empty() ? 0.0 : rows[0].Double(0);
    int64_t credited = TreeLedger::Remove(tx, uid);
    if (credited != 0) WorldTotal::Add(tx, -credited);
    return peak;
}

void TreeAccounting::Seed(SqlTransaction& tx, const ServiceSettings& settings, const std::string& uid, double trees,
                          int64_t now) {
    TreeLedger::Entry entry = TreeLedger::Read(tx, uid, settings.treeGrowthBurst, now);
    if (entry.seeded || entry.peak > 0 || trees <= 0) return;
    Refill(entry, settings, now);
    entry.allowance += trees;
    entry.seeded = true;
    TreeLedger::Write(tx, uid, entry);
}

}  // namespace qf::server
