#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/storage/SqlTransaction.h"

namespace qf::server {

// The leaderboard index over users/<uid>/totaltrees, ordered by (score, uid), with an order-statistic
// structure kept in the same transaction as every write: counts per score bucket (64 per power of two),
// counts per exact score and first two bytes of the uid, and the rows themselves. A rank is then the sum of
// the buckets above, of the groups above inside one bucket, of the groups of equal score with later
// first bytes, plus a count inside one group; no part grows with the rank.
class RankIndex {
public:
    // One entry of the index.
    struct Entry {
        std::string uid;
        double score = 0;
    };

    // Sets (or with nullopt removes) the score of uid; nothing happens when the score is unchanged.
    static void Set(SqlTransaction& tx, const std::string& uid, std::optional<double> score);
    // Number of entries with (score, uid) >= (score, key).
    static int64_t CountFrom(SqlTransaction& tx, double score, const std::string& key);
    // The n highest entries in descending (score, uid) order.
    static std::vector<Entry> Top(SqlTransaction& tx, int64_t n);
    // The n highest entries with (score, uid) >= (score, key), descending.
    static std::vector<Entry> TopFrom(SqlTransaction& tx, double score, const std::string& key, int64_t n);
    // Adds many entries (none of them indexed yet) and rebuilds the counts, all in tx.
    static void BulkLoad(SqlTransaction& tx, const std::vector<Entry>& entries);
    // Recomputes buckets and groups from the rows.
    static void Rebuild(SqlTransaction& tx);
    // True when buckets and groups agree exactly with the rows.
    static bool IsConsistent(SqlTransaction& tx);

    // The bucket a score falls in, and the smallest score of the next bucket.
    static int64_t BucketOf(double score);
    static double BucketEnd(int64_t bucket);
};

}  // namespace qf::server
