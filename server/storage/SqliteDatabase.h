#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "server/storage/SqlDatabase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qf::server {

// SQLite in WAL mode behind one connection; SQLite writes one transaction at a time anyway, so a mutex
// hands the connection to one thread at a time and other processes wait on the file lock.
class SqliteDatabase : public SqlDatabase {
public:
    // Opens (creating when needed) the database file at path.
    static std::unique_ptr<SqliteDatabase> Open(const std::string& path, std::string* error);
    ~SqliteDatabase() override;

    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
    void Run(const std::function<bool(SqlTransaction&)>& work) override;

private:
    class Transaction;

    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    sqlite3_stmt* Prepare(const std::string& sql);
    void Exec(const char* sql);

    sqlite3* db_;
    std::mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace qf::server
