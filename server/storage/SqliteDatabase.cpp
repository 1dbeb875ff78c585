#include "server/storage/SqliteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

#include "server/storage/SqlError.h"

namespace qf::server {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kAttempts = 50;
// Most pieces of work one transaction gathers; bounds the wait of the last one.
constexpr size_t kBatch = 128;
// A checkpoint is due once the log holds this many pages (~40 MB rather than SQLite's 4 MB)...
constexpr int kCheckpointPages = 10000;
// ...and the writer makes it itself, as SQLite would, only when the checkpointer has fallen this far behind.
constexpr int kWriterCheckpointPages = 4 * kCheckpointPages;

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

// Copies the log into the database file on a connection and thread of its own while the writer goes on: a
// passive checkpoint waits for no reader or writer, and the disk's flushes it waits for hold up no request.
// Durability is the same either way: the log is in the file before a commit returns.
class SqliteDatabase::Checkpointer {
public:
    explicit Checkpointer(std::string path) : path_(std::move(path)), thread_([this] { Loop(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Asks for a checkpoint; one that runs now is followed by another.
    void Request() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (due_) return;
            due_ = true;
        }
        wake_.notify_one();
    }

private:
    void Loop() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
        if (db) sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return due_ || stop_; });
            if (stop_) break;
            due_ = false;
            lock.unlock();
            // Busy (another process checkpoints) or failed: the next commit asks again, and the writer
            // steps in if the log keeps growing.
            if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stop_ = false;
    std::thread thread_;
};

SqliteDatabase::SqliteDatabase(sqlite3* db, int lockFd) : db_(db), lockFd_(lockFd) {}

int SqliteDatabase::OnCommit(void* self, sqlite3* db, const char*, int pages) {
    auto* database = static_cast<SqliteDatabase*>(self);
    if (pages >= kWriterCheckpointPages || (pages >= kCheckpointPages && !database->checkpointer_)) {
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= kCheckpointPages) {
        database->checkpointer_->Request();
    }
    return SQLITE_OK;
}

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
    } catch (const SqlError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    // In place of SQLite's own checkpoints after a commit.
    database->checkpointer_ = std::make_unique<Checkpointer>(path);
    sqlite3_wal_hook(db, &SqliteDatabase::OnCommit, database.get());
    return database;
}

SqliteDatabase::~SqliteDatabase() {
    checkpointer_.reset();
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
    std::exception_ptr error;
    // Set once by the thread that leads: true when the job ran, false when this thread is to lead next.
    std::promise<bool> outcome;
};

void SqliteDatabase::Run(const std::function<bool(SqlTransaction&)>& work) {
    Job job{&work};
    std::future<bool> outcome = job.outcome.get_future();
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(&job);
    bool lead = !leading_;
    leading_ = true;
    lock.unlock();
    if (!lead && outcome.get()) {
        if (job.error) std::rethrow_exception(job.error);
        return;
    }
    // This thread runs transactions for everyone waiting until its own has run, then hands the lead to the
    // first of those who came meanwhile.
    for (bool ownDone = false; !ownDone;) {
        lock.lock();
        size_t n = std::min(queue_.size(), kBatch);
        std::vector<Job*> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        lock.unlock();
        RunBatch(batch);
        // Only the threads whose work ran are woken, each once.
        for (Job* done : batch) {
            if (done == &job) {
                ownDone = true;
            } else {
                done->outcome.set_value(true);
            }
        }
    }
    lock.lock();
    Job* next = queue_.empty() ? nullptr : queue_.front();
    leading_ = next != nullptr;
    lock.unlock();
    if (next) next->outcome.set_value(false);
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
            return;
        } catch (const SqlError& e) {
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!e.transient || attempt >= kAttempts) {
                for (Job* job : batch) job->error = std::current_exception();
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
