#include "server/storage/SqliteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <thread>

#include "server/storage/SqlError.h"

namespace qf::server {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kAttempts = 50;
// Most pieces of work one transaction gathers; bounds the wait of the last one.
constexpr size_t kBatch = 128;

bool IsBusy(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsFull(int code) { return (code & 0xff) == SQLITE_FULL; }

}  // namespace

class SqliteDatabase::Transaction : public SqlTransaction {
public:
    explicit Transaction(SqliteDatabase& owner) : owner_(owner) {}

    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = Bind(sql, params);
        std::vector<SqlRow> rows;
        while (true) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(stmt, rc);
            SqlRow row;
            int columns = sqlite3_column_count(stmt);
            row.values.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: row.values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c))); break;
                case SQLITE_FLOAT: row.values.emplace_back(sqlite3_column_double(stmt, c)); break;
                case SQLITE_NULL: row.values.emplace_back(std::monostate{}); break;
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.values.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
                }
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        return rows;
    }

    int64_t Execute(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = Bind(sql, params);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Fail(stmt, rc);
        sqlite3_reset(stmt);
        return sqlite3_changes64(owner_.db_);
    }

    // One connection under a mutex already serialises every transaction of this process, and
    // BEGIN IMMEDIATE those of other processes.
    void LockRecord(const std::string&) override {}

private:
    sqlite3_stmt* Bind(const std::string& sql, const std::vector<SqlValue>& params) {
        sqlite3_stmt* stmt = owner_.Prepare(sql);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (size_t i = 0; i < params.size(); ++i) {
            int index = static_cast<int>(i) + 1;
            const SqlValue& v = params[i];
            if (const auto* n = std::get_if<int64_t>(&v)) {
                sqlite3_bind_int64(stmt, index, *n);
            } else if (const auto* d = std::get_if<double>(&v)) {
                sqlite3_bind_double(stmt, index, *d);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, index);
            }
        }
        return stmt;
    }

    [[noreturn]] void Fail(sqlite3_stmt* stmt, int rc) {
        std::string message = sqlite3_errmsg(owner_.db_);
        sqlite3_reset(stmt);
        throw SqlError("SQLite: " + message, IsBusy(rc), IsFull(rc));
    }

    SqliteDatabase& owner_;
};

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "cannot open SQLite database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    int lockFd = open((path + "-writer").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        if (error) *error = "cannot open the lock file beside " + path;
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, lockFd));
    try {
        // WAL lets readers of other processes go on during a write; NORMAL syncing keeps every committed
        // transaction across a killed process (the WAL is in the file), only a power cut may lose the last ones.
        database->Exec("PRAGMA journal_mode=WAL");
        database->Exec("PRAGMA synchronous=NORMAL");
        database->Exec("PRAGMA foreign_keys=OFF");
        database->Exec("PRAGMA cache_size=-65536");
        database->Exec("PRAGMA temp_store=MEMORY");
        // Checkpoints (the only writes that wait for the disk here) every ~40 MB of log rather than 4 MB.
        database->Exec("PRAGMA wal_autocheckpoint=10000");
    } catch (const SqlError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    return database;
}

SqliteDatabase::~SqliteDatabase() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
    close(lockFd_);
}

sqlite3_stmt* SqliteDatabase::Prepare(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                nullptr);
    if (rc != SQLITE_OK) {
        throw SqlError("SQLite: " + std::string(sqlite3_errmsg(db_)) + " in: " + sql, IsBusy(rc), IsFull(rc));
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

void SqliteDatabase::Exec(const char* sql) {
    sqlite3_stmt* stmt = Prepare(sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        throw SqlError("SQLite: " + message, IsBusy(rc), IsFull(rc));
    }
    sqlite3_reset(stmt);
}

namespace {

// Holds the cross-process writer lock for one transaction.
class FileLock {
public:
    explicit FileLock(int fd) : fd_(fd) {
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { flock(fd_, LOCK_UN); }

private:
    int fd_;
};

}  // namespace

struct SqliteDatabase::Job {
    const std::function<bool(SqlTransaction&)>* work;
    bool done = false;
    std::exception_ptr error;
};

void SqliteDatabase::Run(const std::function<bool(SqlTransaction&)>& work) {
    Job job{&work};
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(&job);
    while (!job.done) {
        if (leading_) {
            turn_.wait(lock);
            continue;
        }
        // This thread runs the next transaction for everyone waiting.
        leading_ = true;
        size_t n = std::min(queue_.size(), kBatch);
        std::vector<Job*> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        lock.unlock();
        RunBatch(batch);
        lock.lock();
        leading_ = false;
        turn_.notify_all();
    }
    if (job.error) std::rethrow_exception(job.error);
}

void SqliteDatabase::RunAutocommit(const std::function<void(SqlTransaction&)>& work) {
    Run([&](SqlTransaction& tx) {
        work(tx);
        return true;
    });
}

void SqliteDatabase::RunBatch(const std::vector<Job*>& batch) {
    FileLock fileLock(lockFd_);
    for (int attempt = 1;; ++attempt) {
        try {
            Exec("BEGIN IMMEDIATE");
            Transaction transaction(*this);
            for (Job* job : batch) {
                job->error = nullptr;
                Exec("SAVEPOINT job");
                try {
                    if (!(*job->work)(transaction)) Exec("ROLLBACK TO job");
                } catch (const SqlError& e) {
                    if (e.transient) throw;
                    job->error = std::current_exception();
                    Exec("ROLLBACK TO job");
                } catch (...) {
                    job->error = std::current_exception();
                    Exec("ROLLBACK TO job");
                }
                Exec("RELEASE job");
            }
            Exec("COMMIT");
            for (Job* job : batch) job->done = true;
            return;
        } catch (const SqlError& e) {
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!e.transient || attempt >= kAttempts) {
                for (Job* job : batch) {
                    job->error = std::current_exception();
                    job->done = true;
                }
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
        }
    }
}

void SqliteDatabase::Maintain() {
    Run([](SqlTransaction& tx) {
        tx.Execute("ANALYZE");
        return true;
    });
}

}  // namespace qf::server
