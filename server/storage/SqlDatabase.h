#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/storage/SqlTransaction.h"

namespace qf::server {

// A database connection (or pool of them) that runs work in transactions.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;

    // Opens "sqlite:PATH" or a "postgresql://" URL; poolSize bounds the PostgreSQL connections.
    static std::unique_ptr<SqlDatabase> Open(const std::string& url, int poolSize, std::string* error);

    // The dialect of this database.
    virtual SqlDialect Dialect() const = 0;
    // Runs work in one transaction and commits when it answers true, else rolls back. A transient conflict
    // (busy file, deadlock, serialisation failure) runs it again from the start, so work must not keep state
    // between runs. Throws SqlError when the database fails.
    virtual void Run(const std::function<bool(SqlTransaction&)>& work) = 0;
    // Runs work whose statements each take effect on their own, as for a counter that no refusal undoes:
    // PostgreSQL then runs each outside a transaction block, a single round trip instead of three (BEGIN,
    // statement, COMMIT); SQLite gathers it with other work as Run does. Throws SqlError.
    virtual void RunAutocommit(const std::function<void(SqlTransaction&)>& work) = 0;
    // After a bulk load: refreshes the planner's statistics and (PostgreSQL) the visibility map that lets
    // the rank sums read their indexes alone, as autovacuum would do a little later. Throws SqlError.
    virtual void Maintain() = 0;
};

}  // namespace qf::server
