/*
 * Builds INSERT statements of up to 500 rows and runs them in order in the caller's transaction,
 * with the values as bound parameters.
 */
#include "server/storage/BulkInsert.h"

#include <algorithm>

namespace qf::server {

void BulkInsert::Rows(SqlTransaction& tx, const std::string& table, const std::string& columns, size_t columnCount,
                      const std::vector<SqlValue>& values) {
    // Well below the bound on parameters of one statement in both SQLite and PostgreSQL.
    constexpr size_t kRowsPerStatement = 500;
    // One placeholder per column: three columns give "(?, ?, ?)".
    std::string row = "(?";
    for (size_t c = 1; c < columnCount; ++c) row += ", ?";
    row += ")";
    // columnCount must not be zero. With 1200 rows the loop runs three statements, of 500, 500 and
    // 200 rows; without values it runs none.
    size_t rows = values.size() / columnCount;
    for (size_t start = 0; start < rows; start += kRowsPerStatement) {
        size_t end = std::min(rows, start + kRowsPerStatement);
        std::string sql = "INSERT INTO " + table + " (" + columns + ") VALUES " + row;
        for (size_t i = start + 1; i < end; ++i) sql += ", " + row;
        tx.Execute(sql, std::vector<SqlValue>(values.begin() + static_cast<std::ptrdiff_t>(start * columnCount),
                                              values.begin() + static_cast<std::ptrdiff_t>(end * columnCount)));
    }
}

}  // namespace qf::server
