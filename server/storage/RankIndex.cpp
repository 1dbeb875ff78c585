#include "server/storage/RankIndex.h"

#include <algorithm>
#include <bit>
#include <map>
#include <tuple>

namespace qf::server {
namespace {

// Scores are finite and >= 0, where the IEEE bits of a double sort as the number does; the top 18 bits
// keep the exponent and 6 bits of mantissa.
constexpr int kBucketShift = 46;

int64_t HeadOf(const std::string& uid) { return uid.empty() ? -1 : static_cast<unsigned char>(uid[0]); }

void AddToBucket(SqlTransaction& tx, int64_t bucket, int64_t delta) {
    tx.Execute("INSERT INTO rank_bucket (bucket, n) VALUES (?, ?) ON CONFLICT (bucket) DO UPDATE SET n = rank_bucket.n + excluded.n",
               {bucket, delta});
}

void AddToGroup(SqlTransaction& tx, double score, int64_t head, int64_t delta) {
    if (delta > 0) {
        tx.Execute("INSERT INTO rank_group (score, head, n) VALUES (?, ?, ?) ON CONFLICT (score, head) DO UPDATE SET n = rank_group.n + excluded.n",
                   {score, head, delta});
    } else {
        tx.Execute("UPDATE rank_group SET n = n + ? WHERE score = ? AND head = ?", {delta, score, head});
        // Empty groups would slow the sums inside a bucket down.
        tx.Execute("DELETE FROM rank_group WHERE score = ? AND head = ? AND n <= 0", {score, head});
    }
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

    // Counter rows are always changed in ascending key order, so concurrent writers cannot deadlock.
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
    for (const auto& [bucket, delta] : buckets) {
        if (delta != 0) AddToBucket(tx, bucket, delta);
    }
    for (const auto& [key, delta] : groups) {
        if (delta != 0) AddToGroup(tx, key.first, key.second, delta);
    }
    if (!score) {
        tx.Execute("DELETE FROM ranking WHERE uid = ?", {uid});
    } else if (old) {
        tx.Execute("UPDATE ranking SET score = ? WHERE uid = ?", {*score, uid});
    } else {
        tx.Execute("INSERT INTO ranking (uid, score, head) VALUES (?, ?, ?)", {uid, *score, head});
    }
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
    constexpr size_t kRowsPerStatement = 500;
    for (size_t start = 0; start < entries.size(); start += kRowsPerStatement) {
        size_t end = std::min(entries.size(), start + kRowsPerStatement);
        std::string sql = "INSERT INTO ranking (uid, score, head) VALUES ";
        std::vector<SqlValue> params;
        for (size_t i = start; i < end; ++i) {
            sql += i == start ? "(?, ?, ?)" : ", (?, ?, ?)";
            params.emplace_back(entries[i].uid);
            params.emplace_back(entries[i].score + 0.0);
            params.emplace_back(HeadOf(entries[i].uid));
        }
        tx.Execute(sql, params);
    }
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
    for (const auto& [bucket, n] : buckets) AddToBucket(tx, bucket, n);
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
