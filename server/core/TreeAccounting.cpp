#include "server/core/TreeAccounting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "server/core/Crypto.h"
#include "server/core/Reply.h"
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

// PostgreSQL: one statement (one round trip). The ledger's row lock orders concurrent additions of one
// player: the upsert's condition is checked against the row as the last of them left it. A player without
// a ledger row gets the fresh entry TreeLedger::Read describes (a full bucket at now). With an id, the
// addition runs only when uid has not applied that id, and records it with its answer when it succeeds;
// the caller's record lock, taken before this statement, orders two requests with one id.
Addition AddInOneStatement(SqlTransaction& tx, const ServiceSettings& settings, const std::string& uid, int64_t by,
                           int64_t day, int64_t now, const std::string& id, std::optional<TreeAccounting::Applied>* applied) {
    static const std::string sql =
        std::string("WITH prior AS (SELECT path, amount, answer FROM applied_increments WHERE uid = ? AND id = ?), "
                    "quota AS (INSERT INTO tree_quota (uid, day, used) SELECT ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM prior) "
                    "ON CONFLICT (uid, day) DO UPDATE SET used = tree_quota.used + excluded.used RETURNING used), ") +
        kOwnPostgres +
        ", credit AS (INSERT INTO tree_ledger (uid, credited, peak, allowance, allowance_at, seeded) "
        "SELECT ?, ?::bigint, 0, ?, ?, 0 FROM quota, own WHERE quota.used <= ? AND ?::bigint <= own.whole "
        "ON CONFLICT (uid) DO UPDATE SET credited = tree_ledger.credited + excluded.credited "
        "WHERE tree_ledger.credited + excluded.credited <= (SELECT whole FROM own) RETURNING credited), "
        "added AS (INSERT INTO world_total (shard, n) SELECT ?, ?::bigint FROM credit "
        "ON CONFLICT (shard) DO UPDATE SET n = world_total.n + excluded.n RETURNING n), "
        "total AS (SELECT n + (SELECT COALESCE(SUM(n), 0) FROM world_total WHERE shard <> ?) AS n FROM added), "
        // The answer as Reply::Json writes it, so that a repeat gets the very text of the first.
        "recorded AS (INSERT INTO applied_increments (uid, id, path, amount, answer, at) "
        "SELECT ?, ?, ?, ?::bigint, '{\"after\":' || n || ',\"before\":' || (n - ?::bigint) || '}', ? "
        "FROM total WHERE ? <> '' RETURNING 1) "
        "SELECT (SELECT used FROM quota), "
        "(SELECT whole FROM own) - COALESCE((SELECT credited FROM tree_ledger WHERE uid = ?), 0), "
        "(SELECT n FROM total), (SELECT path FROM prior), (SELECT amount FROM prior), (SELECT answer FROM prior)";
    int64_t shard = Crypto::SpreadBelow(WorldTotal::kShards);
    auto rows = tx.Query(sql, {uid, id, uid, day, by, "users/" + uid + "/totaltrees", uid, by, settings.treeGrowthBurst,
                               now, settings.treeDailyLimit, by, shard, by, shard, uid, id, std::string(kWorldTotalPath), by, by,
                               now, id, uid});
    Addition addition;
    if (rows.empty()) return addition;
    if (!rows[0].IsNull(3) && applied) {
        *applied = TreeAccounting::Applied{rows[0].Text(3), rows[0].Int(4), rows[0].Text(5)};
        return addition;
    }
    addition.used = rows[0].Int(0);
    addition.room = Room(rows[0], 1);
    if (!rows[0].IsNull(2)) addition.after = rows[0].Int(2);
    return addition;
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
    auto overQuota = [&] {
        return Reply::RateLimited((day + 1) * kDay - now,
                                  "this player has changed Trees/treecount by as much as a day allows");
    };
    if (Crypto::SpreadBelow(1000) == 0) tx.Execute("DELETE FROM tree_quota WHERE day < ?", {day - 1});
    if (by < 1) {
        // Refused either way (and so nothing is counted); the day's bound decides which answer.
        auto used = tx.Query("SELECT used FROM tree_quota WHERE uid = ? AND day = ?", {uid, day});
        if (magnitude > settings.treeDailyLimit - (used.empty() ? 0 : used[0].Int(0))) return overQuota();
        return Reply::Error(403, "Trees/treecount only grows, by whole trees; the server lowers it itself when an "
                                 "account that added trees is deleted");
    }
    bool postgres = tx.Dialect() == SqlDialect::Postgres;
    if (!id.empty() && !postgres) {
        auto rows = tx.Query("SELECT path, amount, answer FROM applied_increments WHERE uid = ? AND id = ?", {uid, id});
        if (!rows.empty()) {
            *applied = Applied{rows[0].Text(0), rows[0].Int(1), rows[0].Text(2)};
            return Response{};
        }
    }
    Addition addition = postgres ? AddInOneStatement(tx, settings, uid, by, day, now, id, applied)
                                 : AddStepByStep(tx, settings, uid, by, day, now);
    if (applied && *applied) return Response{};
    if (addition.used > settings.treeDailyLimit) return overQuota();
    if (!addition.after) {
        return Reply::Error(403, "Trees/treecount grows by at most the whole trees this player's totaltrees has gained "
                                 "beyond its earlier additions: " +
                                     std::to_string(addition.room) + " now");
    }
    Response added = Reply::Json(200, {{"before", *addition.after - by}, {"after", *addition.after}});
    if (!id.empty() && !postgres) {
        tx.Execute("INSERT INTO applied_increments (uid, id, path, amount, answer, at) VALUES (?, ?, ?, ?, ?, ?)",
                   {uid, id, std::string(kWorldTotalPath), by, added.body, now});
    }
    return added;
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
