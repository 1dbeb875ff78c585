#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/storage/SqlTransaction.h"

namespace qf::server {

// The JSON tree as rows of leaf values keyed by their full path ("users/abc/name"), so a write of one
// field touches a few rows and a record is one range of the primary key.
class TreeStore {
public:
    // The value at path (objects rebuilt from their leaves), null when nothing is stored there.
    static nlohmann::json Read(SqlTransaction& tx, const std::string& path);
    // The leaf at path when it holds one; cheaper than Read for a single field.
    static nlohmann::json ReadLeaf(SqlTransaction& tx, const std::string& path);
    // True when anything is stored at or under path.
    static bool Exists(SqlTransaction& tx, const std::string& path);
    // Replaces the value at path; null (or an empty object) removes it. A leaf stored at an ancestor is
    // replaced, as the new value now lives below it.
    static void Write(SqlTransaction& tx, const std::string& path, const nlohmann::json& value);
    // Stores many leaves (path, value) where nothing is stored yet, in few statements; for bulk loads.
    static void InsertLeaves(SqlTransaction& tx, const std::vector<std::pair<std::string, nlohmann::json>>& leaves);
};

}  // namespace qf::server
