#pragma once

#include <string>
#include <vector>

#include "server/storage/SqlDialect.h"
#include "server/storage/SqlRow.h"

namespace qf::server {

// One open database transaction; statements use "?" placeholders in both dialects.
class SqlTransaction {
public:
    virtual ~SqlTransaction() = default;

    // The dialect, for the few statements written differently to save round trips.
    virtual SqlDialect Dialect() const = 0;

    // Runs a statement and answers its rows.
    virtual std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // Runs a statement and answers the number of rows it changed.
    virtual int64_t Execute(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // Serialises writers of one record across connections and server processes until the transaction ends.
    virtual void LockRecord(const std::string& key) = 0;
};

}  // namespace qf::server
