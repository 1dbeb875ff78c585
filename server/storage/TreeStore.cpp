/*
 * Keeps a JSON tree as rows of the nodes table, one per leaf, with the slash-joined path as key
 * and the JSON text as value. Write flattens a value into leaves and clears what they replace;
 * Read fetches a path's range and nests the leaves again. Both rely on one rule: no leaf has
 * another leaf above or below it, which Write keeps by deleting ancestors and descendants.
 * InsertLeaves does no such clearing, so its callers must keep the rule.
 */
#include "server/storage/TreeStore.h"

#include <algorithm>
#include <vector>

#include "server/storage/BulkInsert.h"

namespace qf::server {
namespace {

// Children of "a/b" are the keys in ("a/b/", "a/b0"): '0' follows '/' and no key holds a '/'.
std::string LowerBound(const std::string& path) { return path + "/"; }
std::string UpperBound(const std::string& path) { return path + "0"; }

// Null and empty objects yield no leaf, and an array stays whole as one:
// {"b":{"c":[1,2]},"d":null} at "a" gives just "a/b/c" with "[1,2]".
void Flatten(const std::string& path, const nlohmann::json& value, std::vector<std::pair<std::string, std::string>>* out) {
    if (value.is_null()) return;
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) Flatten(path + "/" + key, child, out);
        return;
    }
    out->emplace_back(path, value.dump());
}

}  // namespace

nlohmann::json TreeStore::Read(SqlTransaction& tx, const std::string& path) {
    auto rows = tx.Query("SELECT path, value FROM nodes WHERE path = ? OR (path > ? AND path < ?) ORDER BY path",
                         {path, LowerBound(path), UpperBound(path)});
    nlohmann::json out;
    for (const auto& row : rows) {
        std::string full = row.Text(0);
        nlohmann::json leaf = nlohmann::json::parse(row.Text(1), nullptr, false);
        // The ordering puts path's own row first, as a prefix sorts before longer texts, so a leaf
        // is answered before any nesting starts.
        if (full.size() == path.size()) return leaf;
        nlohmann::json* at = &out;
        size_t start = path.size() + 1;
        while (true) {
            size_t slash = full.find('/', start);
            std::string key = full.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // A key just made holds null and becomes an object when the path goes deeper: for path
            // "a", the row "a/b/c" makes "b" an object, then puts "c" in it.
            if (!at->is_object()) *at = nlohmann::json::object();
            at = &(*at)[key];
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        *at = std::move(leaf);
    }
    return out;
}

nlohmann::json TreeStore::ReadLeaf(SqlTransaction& tx, const std::string& path) {
    auto rows = tx.Query("SELECT value FROM nodes WHERE path = ?", {path});
    if (rows.empty()) return nullptr;
    return nlohmann::json::parse(rows[0].Text(0), nullptr, false);
}

bool TreeStore::Exists(SqlTransaction& tx, const std::string& path) {
    return !tx.Query("SELECT 1 FROM nodes WHERE path = ? OR (path > ? AND path < ?) LIMIT 1",
                     {path, LowerBound(path), UpperBound(path)})
                .empty();
}

void TreeStore::Write(SqlTransaction& tx, const std::string& path, const nlohmann::json& value) {
    std::vector<std::pair<std::string, std::string>> leaves;
    Flatten(path, value, &leaves);
    // What the value replaces: everything at or below path, and a leaf at any ancestor.
    std::vector<SqlValue> params = {LowerBound(path), UpperBound(path)};
    std::string sql = "DELETE FROM nodes WHERE (path > ? AND path < ?) OR path IN (";
    bool single = leaves.size() == 1 && leaves[0].first == path;
    if (!single) {
        sql += "?";
        params.emplace_back(path);
    }
    // Only a write that stores something clears the leaves above it: writing "a/b/c" adds "a" and
    // "a/b" to the list, while writing null there leaves them alone.
    if (!leaves.empty()) {
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            sql += params.size() == 2 ? "?" : ", ?";
            params.emplace_back(path.substr(0, slash));
        }
    }
    // A single leaf at a path without a slash adds nothing to the list; IN (NULL) matches no row
    // and keeps the statement valid.
    if (params.size() == 2) sql += "NULL";
    sql += ")";
    if (single) {
        // One field is replaced in place; PostgreSQL takes both statements in one round trip (the delete
        // never meets the row the insert writes).
        const std::string upsert =
            "INSERT INTO nodes (path, value) VALUES (?, ?) ON CONFLICT (path) DO UPDATE SET value = excluded.value";
        if (tx.Dialect() == SqlDialect::Postgres) {
            params.insert(params.end(), {path, leaves[0].second});
            tx.Execute("WITH cleared AS (" + sql + ") " + upsert, params);
        } else {
            tx.Execute(sql, params);
            tx.Execute(upsert, {path, leaves[0].second});
        }
        return;
    }
    // The delete must go first, since its range covers the new leaves too; the plain inserts then
    // meet no old row.
    tx.Execute(sql, params);
    for (const auto& [leafPath, text] : leaves) {
        tx.Execute("INSERT INTO nodes (path, value) VALUES (?, ?)", {leafPath, text});
    }
}

void TreeStore::InsertLeaves(SqlTransaction& tx, const std::vector<std::pair<std::string, nlohmann::json>>& leaves) {
    std::vector<SqlValue> values;
    values.reserve(leaves.size() * 2);
    for (const auto& [path, value] : leaves) {
        values.emplace_back(path);
        values.emplace_back(value.dump());
    }
    BulkInsert::Rows(tx, "nodes", "path, value", 2, values);
}

}  // namespace qf::server
