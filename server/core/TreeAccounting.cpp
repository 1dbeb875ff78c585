#include "server/core/TreeAccounting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "server/core/Crypto.h"
#include "server/core/Reply.h"
#include "server/storage/TreeLedger.h"
#include "server/storage/TreeStore.h"
#include "server/storage/WorldTotal.h"

namespace qf::server {
namespace {

constexpr int64_t kDay = 86400;

// The game writes totaltrees from a single-precision float: a whole tree may read as 2.9999998.
double FloatSlack(double trees) { return 0.01 + trees * std::ldexp(1.0, -23); }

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
                                    int64_t by, int64_t now) {
    int64_t magnitude = by < 0 ? (by == INT64_MIN ? INT64_MAX : -by) : by;
    int64_t day = now / kDay;
    auto used = tx.Query("INSERT INTO tree_quota (uid, day, used) VALUES (?, ?, ?) "
                         "ON CONFLICT (uid, day) DO UPDATE SET used = tree_quota.used + excluded.used RETURNING used",
                         {uid, day, magnitude});
    if (used.empty() || used[0].Int(0) > settings.treeDailyLimit) {
        return Reply::RateLimited((day + 1) * kDay - now,
                                  "this player has changed Trees/treecount by as much as a day allows");
    }
    if (Crypto::RandomBelow(1000) == 0) tx.Execute("DELETE FROM tree_quota WHERE day < ?", {day - 1});
    if (by < 1) {
        return Reply::Error(403, "Trees/treecount only grows, by whole trees; the server lowers it itself when an "
                                 "account that added trees is deleted");
    }
    nlohmann::json own = TreeStore::ReadLeaf(tx, "users/" + uid + "/totaltrees");
    double trees = own.is_number() ? own.get<double>() : 0.0;
    TreeLedger::Entry entry = TreeLedger::Read(tx, uid, settings.treeGrowthBurst, now);
    int64_t room = static_cast<int64_t>(std::floor(trees + FloatSlack(trees))) - entry.credited;
    if (by > room) {
        return Reply::Error(403, "Trees/treecount grows by at most the whole trees this player's totaltrees has gained "
                                 "beyond its earlier additions: " +
                                     std::to_string(std::max<int64_t>(0, room)) + " now");
    }
    entry.credited += by;
    TreeLedger::Write(tx, uid, entry);
    int64_t after = WorldTotal::Add(tx, by);
    return Reply::Json(200, {{"before", after - by}, {"after", after}});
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
