#pragma once

#include <string>
#include <vector>

#include "server/storage/SqlTransaction.h"

namespace qf::server {

// Inserts many rows with a few multi-row statements instead of one statement a row; for bulk loads.
class BulkInsert {
public:
    // Inserts rows (each with one value per column) into table; columns is "a, b, c".
    static void Rows(SqlTransaction& tx, const std::string& table, const std::string& columns, size_t columnCount,
                     const std::vector<SqlValue>& values);
};

}  // namespace qf::server
