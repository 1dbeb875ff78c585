/*
 * Stores one row per uid in tree_ledger, inside the caller's transaction. Read and Write form a
 * read-modify-write pair for the growth bucket, while Remove and TotalCredited answer credited
 * trees.
 */
#include "server/storage/TreeLedger.h"

namespace qf::server {

TreeLedger::Entry TreeLedger::Read(SqlTransaction& tx, const std::string& uid, double burst, int64_t now) {
    auto rows = tx.Query("SELECT credited, peak, allowance, allowance_at, seeded FROM tree_ledger WHERE uid = ?", {uid});
    Entry entry;
    // No row is inserted here: the full bucket exists only in the returned entry until Write
    // stores it.
    if (rows.empty()) {
        entry.allowance = burst;
        entry.allowanceAt = now;
        return entry;
    }
    entry.credited = rows[0].Int(0);
    entry.peak = rows[0].Double(1);
    entry.allowance = rows[0].Double(2);
    entry.allowanceAt = rows[0].Int(3);
    entry.seeded = rows[0].Int(4) != 0;
    return entry;
}

void TreeLedger::Write(SqlTransaction& tx, const std::string& uid, const Entry& entry) {
    tx.Execute("INSERT INTO tree_ledger (uid, credited, peak, allowance, allowance_at, seeded) VALUES (?, ?, ?, ?, ?, ?) "
               "ON CONFLICT (uid) DO UPDATE SET peak = excluded.peak, "
               "allowance = excluded.allowance, allowance_at = excluded.allowance_at, seeded = excluded.seeded",
               {uid, entry.credited, entry.peak, entry.allowance, entry.allowanceAt, int64_t(entry.seeded ? 1 : 0)});
}

int64_t TreeLedger::Remove(SqlTransaction& tx, const std::string& uid) {
    // Deleting and reading in one statement answers the count of the very row removed; a second
    // call answers 0.
    auto rows = tx.Query("DELETE FROM tree_ledger WHERE uid = ? RETURNING credited", {uid});
    return rows.empty() ? 0 : rows[0].Int(0);
}

int64_t TreeLedger::TotalCredited(SqlTransaction& tx) {
    // SUM over an empty table is NULL, hence the COALESCE.
    auto rows = tx.Query("SELECT COALESCE(SUM(credited), 0) FROM tree_ledger");
    return rows.empty() ? 0 : rows[0].Int(0);
}

}  // namespace qf::server
