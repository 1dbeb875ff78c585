#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/storage/SqlDatabase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qf::server {

// SQLite in WAL mode behind one connection. SQLite writes one transaction at a time anyway, so the work
// of threads that arrive while a transaction runs is gathered and run in the next one, each piece in a
// savepoint of its own (a refusal or failure undoes only that piece): one commit, and one write of the
// pages they share, serves them all, and each caller returns only after that commit. An advisory lock on
// a file beside the database makes other processes wait their turn in the kernel instead of polling
// SQLite's busy handler. The log is copied into the database file (a checkpoint, the only write that waits
// for the disk) by a thread of its own, so that the writer never waits for the disk meanwhile.
class SqliteDatabase : public SqlDatabase {
public:
    // Opens (creating when needed) the database file at path.
    static std::unique_ptr<SqliteDatabase> Open(const std::string& path, std::string* error);
    ~SqliteDatabase() override;

    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
    void Run(const std::function<bool(SqlTransaction&)>& work) override;
    void RunAutocommit(const std::function<void(SqlTransaction&)>& work) override;
    void Maintain() override;

private:
    class Transaction;
    class Checkpointer;
    struct Job;

    SqliteDatabase(sqlite3* db, int lockFd);
    // After each commit: hands the copying of a long log to the checkpointer.
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
    sqlite3_stmt* Prepare(const std::string& sql);
    // Runs a statement of the transaction frame (BEGIN, SAVEPOINT, ...), prepared once like the others:
    // a batch runs several for each piece of work while every other writer waits.
    void Exec(const char* sql);
    void RunBatch(const std::vector<Job*>& batch);

    sqlite3* db_;
    int lockFd_;
    std::mutex mutex_;
    std::deque<Job*> queue_;
    bool leading_ = false;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace qf::server
