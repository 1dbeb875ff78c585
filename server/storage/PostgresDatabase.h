#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/SqlDatabase.h"

namespace qf::server {

// PostgreSQL through libpqxx with a pool of connections, so many request threads (and many server
// processes) write side by side; each thread borrows one connection for the length of a transaction.
class PostgresDatabase : public SqlDatabase {
public:
    // Connects poolSize connections lazily to url (a libpq connection URL).
    static std::unique_ptr<PostgresDatabase> Open(const std::string& url, int poolSize, std::string* error);
    ~PostgresDatabase() override;

    SqlDialect Dialect() const override { return SqlDialect::Postgres; }
    void Run(const std::function<bool(SqlTransaction&)>& work) override;
    void RunAutocommit(const std::function<void(SqlTransaction&)>& work) override;
    void Maintain() override;

private:
    class Connection;
    class Transaction;

    PostgresDatabase(std::string url, int poolSize);
    std::unique_ptr<Connection> Borrow();
    void GiveBack(std::unique_ptr<Connection> connection);
    // Runs body on a borrowed connection, again on a fresh one when the connection is lost and again
    // after a deadlock or serialisation failure; other failures become SqlError.
    void Attempt(const std::function<void(Connection&)>& body);

    std::string url_;
    int poolSize_;
    int open_ = 0;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace qf::server
