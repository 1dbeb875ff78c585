/*
 * Keeps one row per pair of sharer and referee and raises the sharer's Boost when a new pair is
 * credited. The primary key on the pair is what lets a referral count only once. The methods run
 * in the caller's transaction, so a row and its raise are committed or rolled back together.
 */
#include "server/storage/Referees.h"

#include <charconv>


namespace qf::server {
namespace {

// A Boost leaf is the JSON text of a whole number.
std::optional<int64_t> BoostOf(const std::string& text) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be one number that fits: "12" gives 12, while "12.5", "-1" and an empty
    // text give nullopt.
    if (ec != std::errc() || end != text.data() + text.size() || n < 0) return std::nullopt;
    return n;
}

}  // namespace

bool Referees::Add(SqlTransaction& tx, const std::string& sharer, const std::string& referee, bool credited,
                   int64_t now) {
    // A pair already there affects 0 rows and keeps its old credited and at. A row added with
    // credited false therefore also blocks a later Credit.
    return tx.Execute("INSERT INTO referees (sharer, referee, credited, at) VALUES (?, ?, ?, ?) "
                      "ON CONFLICT (sharer, referee) DO NOTHING",
                      {sharer, referee, int64_t(credited ? 1 : 0), now}) == 1;
}

bool Referees::Has(SqlTransaction& tx, const std::string& sharer, const std::string& referee) {
    return !tx.Query("SELECT 1 FROM referees WHERE sharer = ? AND referee = ?", {sharer, referee}).empty();
}

std::vector<std::string> Referees::List(SqlTransaction& tx, const std::string& sharer) {
    std::vector<std::string> out;
    for (const auto& row : tx.Query("SELECT referee FROM referees WHERE sharer = ? ORDER BY referee", {sharer})) {
        out.push_back(row.Text(0));
    }
    return out;
}

std::optional<int64_t> Referees::Credit(SqlTransaction& tx, const std::string& sharer, const std::string& referee,
                                        int64_t maxBoost, int64_t now) {
    std::string boost = "users/" + sharer + "/Boost";
    if (tx.Dialect() == SqlDialect::Postgres) {
        // The referee row and the raise in one statement: the raise happens only when the row was new.
        auto rows = tx.Query(
            "WITH credit AS (INSERT INTO referees (sharer, referee, credited, at) SELECT ?, ?, 1, ? "
            "WHERE EXISTS (SELECT 1 FROM nodes WHERE path = ? AND value ~ '^[0-9]{1,18}$' AND value::bigint < ?) "
            "ON CONFLICT (sharer, referee) DO NOTHING RETURNING 1) "
            "UPDATE nodes SET value = (value::bigint + 1)::text WHERE path = ? AND EXISTS (SELECT 1 FROM credit) "
            "RETURNING value",
            {sharer, referee, now, boost, maxBoost, boost});
        if (rows.empty()) return std::nullopt;
        // The statement returns the raised value: a Boost of 4 is stored as 5 and answered as 4.
        return rows[0].Int(0) - 1;
    }
    // SQLite runs one writer at a time, so the steps of one transaction cannot interleave with another's.
    auto rows = tx.Query("SELECT value FROM nodes WHERE path = ?", {boost});
    if (rows.empty()) return std::nullopt;
    auto before = BoostOf(rows[0].Text(0));
    // Add comes last so that a missing or full Boost leaves no row behind, which would refuse the
    // same referee later.
    if (!before || *before >= maxBoost || !Add(tx, sharer, referee, true, now)) return std::nullopt;
    tx.Execute("UPDATE nodes SET value = ? WHERE path = ?", {std::to_string(*before + 1), boost});
    return before;
}

// Rows naming this player as a referee of someone else stay.
void Referees::RemoveSharer(SqlTransaction& tx, const std::string& sharer) {
    tx.Execute("DELETE FROM referees WHERE sharer = ?", {sharer});
}

}  // namespace qf::server
