#include "server/storage/RankIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <tuple>

#include "server/storage/BulkInsert.h"

namespace qf::server {
namespace {

// Scores are finite and >= 0, where the IEEE bits of a double sort as the number does; the top 18 bits
// keep the exponent and 6 bits of mantissa.
constexpr int kBucketShift = 46;

// The first two bytes of a uid as one number that sorts as they do (a missing second byte as 0, which no
// key holds), so players of equal score split into up to 62 * 62 groups of random uids.
int64_t HeadOf(const std::string& uid) {
    if (uid.empty()) return -1;
    int64_t second = uid.size() > 1 ? static_cast<unsigned char>(uid[1]) : 0;
    return static_cast<int64_t>(static_cast<unsigned char>(uid[0])) << 8 | second;
}

// An upsert adding deltas to counter rows, in ascending key order, so that concurrent writers lock the
// rows in the same order and cannot deadlock; empty when there is nothing to add.
template <typename Key>
std::string CounterUpsert(const std::string& table, const std::string& columns, const std::map<Key, int64_t>& deltas,
                          const std::function<void(const Key&, std::vector<SqlValue>*)>& bindKey,
                          std::vector<SqlValue>* params) {
    std::string values;
    for (const auto& [key, delta] : deltas) {
        if (delta == 0) continue;
        values += values.empty() ? "(" : ", (";
        size_t before = params->size();
        bindKey(key, params);
        for (size_t i = before; i < params->size(); ++i) values += "?, ";
        values += "?)";
        params->emplace_back(delta);
    }
    if (values.empty()) return {};
    return "INSERT INTO " + table + " (" + columns + ", n) VALUES " + values + " ON CONFLICT (" + columns +
           ") DO UPDATE SET n = " + table + ".n + excluded.n";
}

using GroupKey = std::pair<double, int64_t>;

std::string BucketUpsert(const std::map<int64_t, int64_t>& deltas, std::vector<SqlValue>* params) {
    return CounterUpsert<int64_t>(
        "rank_bucket", "bucket", deltas, [](const int64_t& b, std::vector<SqlValue>* p) { p->emplace_back(b); }, params);
}

std::string GroupUpsert(const std::map<GroupKey, int64_t>& deltas, std::vector<SqlValue>* params) {
    return CounterUpsert<GroupKey>(
        "rank_group", "score, head", deltas,
        [](const GroupKey& g, std::vector<SqlValue>* p) {
            p->emplace_back(g.first);
            p->emplace_back(g.second);
        },
        params);
}

void AddToBuckets(SqlTransaction& tx, const std::map<int64_t, int64_t>& deltas) {
    std::vector<SqlValue> params;
    std::string sql = BucketUpsert(deltas, &params);
    if (!sql.empty()) tx.Execute(sql, params);
}

std::vector<RankIndex::Entry> Entries(const std::vector<SqlRow>& rows) {
    std::vector<RankIndex::Entry> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back({row.Text(0), row.Double(1)});
    return out;
}

}  // namespace

int64_t RankIndex::BucketOf(double score) {
    return static_cast<int64_t>(std::bit_cast<uint64_t>(score + 0.0) >> kBucketShift);
}

double RankIndex::BucketEnd(int64_t bucket) {
    return std::bit_cast<double>(static_cast<uint64_t>(bucket + 1) << kBucketShift);
}

void RankIndex::Set(SqlTransaction& tx, const std::string& uid, std::optional<double> score) {
    if (score) *score += 0.0;  // -0 ranks as 0
    auto rows = tx.Query("SELECT score FROM ranking WHERE uid = ?", {uid});
    std::optional<double> old;
    if (!rows.empty()) old = rows[0].Double(0);
    if (old == score) return;
    int64_t head = HeadOf(uid);

    std::map<int64_t, int64_t> buckets;
    std::map<std::pair<double, int64_t>, int64_t> groups;
    if (old) {
        buckets[BucketOf(*old)] -= 1;
        groups[{*old, head}] -= 1;
    }
    if (score) {
        buckets[BucketOf(*score)] += 1;
        groups[{*score, head}] += 1;
    }
    std::vector<SqlValue> counts;
    std::string bucketSql = BucketUpsert(buckets, &counts);
    std::vector<SqlValue> groupParams;
    std::string groupSql = GroupUpsert(groups, &groupParams);

    std::string rowSql;
    std::vector<SqlValue> rowParams;
    if (!score) {
        rowSql = "DELETE FROM ranking WHERE uid = ?";
        rowParams = {uid};
    } else if (old) {
        rowSql = "UPDATE ranking SET score = ? WHERE uid = ?";
        rowParams = {*score, uid};
    } else {
        rowSql = "INSERT INTO ranking (uid, score, head) VALUES (?, ?, ?)";
        rowParams = {uid, *score, head};
    }
    // An emptied group is removed, as empty groups would slow the sums inside a bucket down; that has to
    // see the decrement, so it is a statement of its own.
    std::string emptySql = "DELETE FROM rank_group WHERE score = ? AND head = ? AND n <= 0";
    std::vector<SqlValue> emptyParams;
    if (old) emptyParams = {*old, head};

    if (tx.Dialect() == SqlDialect::Postgres) {
        // Three round trips instead of five: the counters together, then the emptied group with the row.
        std::string sql = bucketSql.empty() ? groupSql : "WITH b AS (" + bucketSql + ") " + groupSql;
        counts.insert(counts.end(), groupParams.begin(), groupParams.end());
        tx.Execute(sql, counts);
        if (old) {
            emptyParams.insert(emptyParams.end(), rowParams.begin(), rowParams.end());
            tx.Execute("WITH e AS (" + emptySql + ") " + rowSql, emptyParams);
        } else {
            tx.Execute(rowSql, rowParams);
        }
        return;
    }
    if (!bucketSql.empty()) tx.Execute(bucketSql, counts);
    tx.Execute(groupSql, groupParams);
    if (old) tx.Execute(emptySql, emptyParams);
    tx.Execute(rowSql, rowParams);
}

int64_t RankIndex::CountFrom(SqlTransaction& tx, double score, const std::string& key) {
    score += 0.0;
    int64_t bucket = BucketOf(score);
    int64_t head = HeadOf(key);
    auto rows = tx.Query(
        "SELECT (SELECT COALESCE(SUM(n), 0) FROM rank_bucket WHERE bucket > ?)"
        " + (SELECT COALESCE(SUM(n), 0) FROM rank_group WHERE score > ? AND score < ?)"
        " + (SELECT COALESCE(SUM(n), 0) FROM rank_group WHERE score = ? AND head > ?)"
        " + (SELECT COUNT(*) FROM ranking WHERE score = ? AND head = ? AND uid >= ?)",
        {bucket, score, BucketEnd(bucket), score, head, score, head, key});
    return rows.empty() ? 0 : rows[0].Int(0);
}

std::vector<RankIndex::Entry> RankIndex::Top(SqlTransaction& tx, int64_t n) {
    return Entries(tx.Query("SELECT uid, score FROM ranking ORDER BY score DESC, head DESC, uid DESC LIMIT ?", {n}));
}

std::vector<RankIndex::Entry> RankIndex::TopFrom(SqlTransaction& tx, double score, const std::string& key, int64_t n) {
    // Everything from (score, key) upward is at most the top CountFrom entries; list the top n of them.
    int64_t above = CountFrom(tx, score, key);
    return Top(tx, std::min(n, above));
}

void RankIndex::BulkLoad(SqlTransaction& tx, const std::vector<Entry>& entries) {
    std::vector<SqlValue> values;
    values.reserve(entries.size() * 3);
    for (const auto& entry : entries) {
        values.emplace_back(entry.uid);
        values.emplace_back(entry.score + 0.0);
        values.emplace_back(HeadOf(entry.uid));
    }
    BulkInsert::Rows(tx, "ranking", "uid, score, head", 3, values);
    Rebuild(tx);
}

void RankIndex::Rebuild(SqlTransaction& tx) {
    tx.Execute("DELETE FROM rank_group");
    tx.Execute("DELETE FROM rank_bucket");
    tx.Execute("INSERT INTO rank_group (score, head, n) SELECT score, head, COUNT(*) FROM ranking GROUP BY score, head");
    std::map<int64_t, int64_t> buckets;
    for (const auto& row : tx.Query("SELECT score, SUM(n) FROM rank_group GROUP BY score")) {
        buckets[BucketOf(row.Double(0))] += row.Int(1);
    }
    AddToBuckets(tx, buckets);
    // After a bulk load the planner's statistics are stale until autovacuum comes by; refresh them
    // so that the rank sums use their indexes from the first query on.
    if (tx.Dialect() == SqlDialect::Postgres) tx.Execute("ANALYZE ranking, rank_group, rank_bucket, nodes");
}

bool RankIndex::IsConsistent(SqlTransaction& tx) {
    std::map<std::pair<double, int64_t>, int64_t> groups;
    std::map<int64_t, int64_t> buckets;
    for (const auto& row : tx.Query("SELECT score, head, COUNT(*) FROM ranking GROUP BY score, head")) {
        groups[{row.Double(0), row.Int(1)}] = row.Int(2);
        buckets[BucketOf(row.Double(0))] += row.Int(2);
    }
    std::map<std::pair<double, int64_t>, int64_t> storedGroups;
    for (const auto& row : tx.Query("SELECT score, head, n FROM rank_group")) {
        storedGroups[{row.Double(0), row.Int(1)}] = row.Int(2);
    }
    std::map<int64_t, int64_t> storedBuckets;
    for (const auto& row : tx.Query("SELECT bucket, n FROM rank_bucket WHERE n <> 0")) {
        storedBuckets[row.Int(0)] = row.Int(1);
    }
    return groups == storedGroups && buckets == storedBuckets;
}

}  // namespace qf::server
