#pragma once

#include <cstdint>
#include <string>

#include "server/storage/SqlTransaction.h"

namespace qf::server {

// Per player, what the server keeps about its trees where no client can write: the whole trees it added
// to the world total (so deleting the account takes them back out), and a bucket of growth for its
// totaltrees that refills with time (so no write lifts a record far above what play could have earned).
class TreeLedger {
public:
    // One player's row; a player without one has added nothing and holds a full bucket.
    struct Entry {
        int64_t credited = 0;     // whole trees added to Trees/treecount
        double peak = 0;          // highest totaltrees accepted
        double allowance = 0;     // trees the bucket held at allowanceAt
        int64_t allowanceAt = 0;  // Unix seconds
        bool seeded = false;      // took over the trees of a replaced anonymous account
    };

    // The entry of uid, or a fresh one holding burst trees at now.
    static Entry Read(SqlTransaction& tx, const std::string& uid, double burst, int64_t now);
    // Stores the growth bucket of entry (peak, allowance, seeded). What uid has added (credited) changes only
    // by its own atomic additions, which need not hold uid's record: a write never puts back a credited it
    // read earlier, so an addition that lands between the read and the write is kept. A new entry starts
    // from entry.credited.
    static void Write(SqlTransaction& tx, const std::string& uid, const Entry& entry);
    // Removes the entry of uid and answers the trees it had added.
    static int64_t Remove(SqlTransaction& tx, const std::string& uid);
    // The trees every player's additions sum to.
    static int64_t TotalCredited(SqlTransaction& tx);
};

}  // namespace qf::server
