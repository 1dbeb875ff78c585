#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/SqlTransaction.h"

namespace qf::server {

// The players under a sharer's "Shared ID": every referee that credited the sharer or recorded itself
// there. They live beside the record, not in it, so that no stranger can grow the record its owner
// reads and writes back, and so that the owner cannot clear a referee to let it credit again.
class Referees {
public:
    // Records referee under sharer; answers false when it was there already.
    static bool Add(SqlTransaction& tx, const std::string& sharer, const std::string& referee, bool credited,
                    int64_t now);
    static bool Has(SqlTransaction& tx, const std::string& sharer, const std::string& referee);
    // Every referee of sharer, in key order.
    static std::vector<std::string> List(SqlTransaction& tx, const std::string& sharer);
    // Credits one referral in a single statement where the dialect allows: records referee under sharer
    // and raises users/<sharer>/Boost by one. Answers the Boost before the raise, or nullopt when the
    // referee was there already, the sharer holds no Boost, or the Boost is at its largest.
    static std::optional<int64_t> Credit(SqlTransaction& tx, const std::string& sharer, const std::string& referee,
                                         int64_t maxBoost, int64_t now);
    // Forgets every referee of sharer.
    static void RemoveSharer(SqlTransaction& tx, const std::string& sharer);
};

}  // namespace qf::server
