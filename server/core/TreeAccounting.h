#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/core/Response.h"
#include "server/core/ServiceSettings.h"
#include "server/storage/SqlDatabase.h"
#include "server/storage/SqlTransaction.h"

namespace qf::server {

// The rules of the tree counts, kept in the tree ledger: a player's own totaltrees grows no faster than
// the growth bucket allows; the world total grows only by whole trees, each player adding at most what
// its own totaltrees has gained beyond its earlier additions; and an account that goes takes its
// additions back out of the world total.
class TreeAccounting {
public:
    // Checks that uid may store trees as its totaltrees now and takes the rise above its highest value
    // from its bucket; answers the refusal otherwise (429 when waiting would allow it, else 403).
    static std::optional<Response> Grow(SqlTransaction& tx, const ServiceSettings& settings, const std::string& uid,
                                        double trees, int64_t now);
    // An increment that uid applied earlier under the same id: where, by how much, and its answer.
    struct Applied {
        std::string path;
        int64_t amount = 0;
        std::string answer;
    };
    // Adds by whole trees to Trees/treecount for uid; answers {"before", "after"} or the refusal. With an
    // id (and by >= 1) the id is looked up first and a success is recorded under it: when uid applied it
    // before, nothing is added and *applied (required with an id) holds that increment. The caller holds
    // uid's record (see ServiceContext::WriteAs) and rolls back a refusal.
    static Response AddToWorld(SqlTransaction& tx, const ServiceSettings& settings, const std::string& uid, int64_t by,
                               int64_t now, const std::string& id = {}, std::optional<Applied>* applied = nullptr);
    // As AddToWorld for by >= 1 on PostgreSQL, in one statement committed as it runs, with no transaction
    // or lock around it (one round trip instead of four); answers 401 when uid's account is gone.
    static Response AddToWorldAtOnce(SqlDatabase& db, const ServiceSettings& settings, const std::string& uid,
                                     int64_t by, int64_t now, const std::string& id = {},
                                     std::optional<Applied>* applied = nullptr);
    // Takes the trees uid added back out of the world total and forgets its ledger; answers the highest
    // totaltrees it reached.
    static double Forget(SqlTransaction& tx, const std::string& uid);
    // Lets uid take over the trees of an anonymous account it replaces: its bucket grows by trees, once,
    // and only while uid has never stored any trees.
    static void Seed(SqlTransaction& tx, const ServiceSettings& settings, const std::string& uid, double trees,
                     int64_t now);
};

}  // namespace qf::server
