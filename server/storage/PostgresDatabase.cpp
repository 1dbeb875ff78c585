/*
 * Runs SQL on PostgreSQL over a bounded pool of connections. Run and RunAutocommit go through
 * Attempt, which borrows a connection, runs the work on it and gives it back, repeating the work
 * after a deadlock or a lost connection. Inside the work, Query and Execute share Exec, which
 * sends the values as text to a statement prepared once per connection. The idle list and the open
 * count are guarded by one mutex; a lent connection belongs to its borrower alone.
 */
#include "server/storage/PostgresDatabase.h"

#include <pqxx/pqxx>

#include <charconv>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "server/storage/SqlError.h"

namespace qf::server {
namespace {

constexpr int kAttempts = 20;

// Our statements are written with "?" placeholders; PostgreSQL numbers them.
std::string NumberPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    // A doubled quote inside a literal flips this twice and so changes nothing. "a = ? AND b = '?'
    // AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so a
// score compared with = in SQL still matches.
std::string ToText(double d) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, end);
}

}  // namespace

class PostgresDatabase::Connection {
public:
    explicit Connection(const std::string& url) : connection(url) {}

    // Prepares sql once per connection and answers the statement's name.
    const std::string& Statement(const std::string& sql) {
        auto found = names.find(sql);
        if (found != names.end()) return found->second;
        std::string name = std::to_string(names.size());
        name.insert(0, 1, 's');
        connection.prepare(name, NumberPlaceholders(sql));
        // Stored only after prepare succeeded, so a failed statement is prepared anew next time.
        // The reference stays valid while the map grows.
        return names.emplace(sql, name).first->second;
    }

    pqxx::connection connection;
    std::unordered_map<std::string, std::string> names;
};

class PostgresDatabase::Transaction : public SqlTransaction {
public:
    Transaction(Connection& connection, pqxx::transaction_base& work) : connection_(connection), work_(work) {}

    SqlDialect Dialect() const override { return SqlDialect::Postgres; }

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override {
        pqxx::result result = Exec(sql, params);
        std::vector<SqlRow> rows;
        rows.reserve(result.size());
        for (const auto& r : result) {
            SqlRow row;
            row.values.reserve(r.size());
            for (const auto& field : r) {
                if (field.is_null()) {
                    row.values.emplace_back(std::monostate{});
                } else {
                    row.values.emplace_back(std::string(field.c_str(), field.size()));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    int64_t Execute(const std::string& sql, const std::vector<SqlValue>& params) override {
        return static_cast<int64_t>(Exec(sql, params).affected_rows());
    }

    // The lock lasts until the transaction ends; under RunAutocommit that is the end of this
    // statement. Keys with equal hashes share a lock, which only costs waiting.
    void LockRecord(const std::string& key) override {
        Exec("SELECT pg_advisory_xact_lock(hashtext(?))", {key});
    }

private:
    pqxx::result Exec(const std::string& sql, const std::vector<SqlValue>& params) {
        // Sized once and never grown, as pointers refers into these strings until the statement
        // has run. A null value keeps its nullptr, sent as SQL NULL.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> pointers(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlValue& v = params[i];
            if (const auto* n = std::get_if<int64_t>(&v)) {
                texts[i] = std::to_string(*n);
            } else if (const auto* d = std::get_if<double>(&v)) {
                texts[i] = ToText(*d);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                texts[i] = *s;
            } else {
                continue;
            }
            pointers[i] = texts[i].c_str();
        }
        return work_.exec_prepared(connection_.Statement(sql), pqxx::prepare::make_dynamic_params(pointers));
    }

    Connection& connection_;
    pqxx::transaction_base& work_;
};

std::unique_ptr<PostgresDatabase> PostgresDatabase::Open(const std::string& url, int poolSize, std::string* error) {
    // With a pool size of 0 Borrow would wait for ever, so the least is 1.
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(url, poolSize < 1 ? 1 : poolSize));
    try {
        // Connect one right away so that a wrong address is reported at start, not at the first request.
        database->GiveBack(database->Borrow());
    } catch (const std::exception& e) {
        if (error) *error = std::string("cannot connect to PostgreSQL: ") + e.what();
        return nullptr;
    }
    return database;
}

PostgresDatabase::PostgresDatabase(std::string url, int poolSize) : url_(std::move(url)), poolSize_(poolSize) {}

// Defined here because destroying idle_ needs Connection as a complete type.
PostgresDatabase::~PostgresDatabase() = default;

std::unique_ptr<PostgresDatabase::Connection> PostgresDatabase::Borrow() {
    std::unique_lock<std::mutex> lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < poolSize_; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
    }
    // The slot is counted under the lock but the slow connecting happens outside it, so other
    // threads can go on borrowing. If connecting fails, the slot is released and one waiter woken.
    ++open_;
    lock.unlock();
    try {
        return std::make_unique<Connection>(url_);
    } catch (...) {
        lock.lock();
        --open_;
        available_.notify_one();
        throw;
    }
}

void PostgresDatabase::GiveBack(std::unique_ptr<Connection> connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection && connection->connection.is_open()) {
        idle_.push_back(std::move(connection));
    } else {
        --open_;
    }
    available_.notify_one();
}

// Without the commit, after false or an exception, the destructor of tx rolls back. work may run
// several times, so it must not build on what an earlier run left in captured variables.
void PostgresDatabase::Run(const std::function<bool(SqlTransaction&)>& work) {
    Attempt([&](Connection& connection) {
        pqxx::work tx(connection.connection);
        Transaction transaction(connection, tx);
        if (work(transaction)) tx.commit();
    });
}

// Each statement takes effect by itself, so when Attempt repeats work, the statements already done
// run again.
void PostgresDatabase::RunAutocommit(const std::function<void(SqlTransaction&)>& work) {
    Attempt([&](Connection& connection) {
        pqxx::nontransaction tx(connection.connection);
        Transaction transaction(connection, tx);
        work(transaction);
    });
}

void PostgresDatabase::Attempt(const std::function<void(Connection&)>& body) {
    // Both retry limits read this one counter: a connection lost on attempt 5, after four
    // deadlocks, is reported at once, as 5 >= 3. The handler for pqxx::failure must stay below
    // those of its subclasses, or it would take their exceptions.
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<Connection> connection;
        try {
            connection = Borrow();
            body(*connection);
            GiveBack(std::move(connection));
            return;
        } catch (const pqxx::broken_connection& e) {
            // The server went away; drop this connection and try a fresh one.
            connection.reset();
            GiveBack(nullptr);
            if (attempt >= 3) throw SqlError(std::string("PostgreSQL connection lost: ") + e.what(), true);
        } catch (const pqxx::transaction_rollback& e) {
            // Deadlock or serialisation failure: the work is run again.
            GiveBack(std::move(connection));
            if (attempt >= kAttempts) throw SqlError(std::string("PostgreSQL: ") + e.what(), true);
            // Grows from 200 microseconds after the first attempt to 3800 after the 19th.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * attempt));
        } catch (const pqxx::disk_full& e) {
            GiveBack(std::move(connection));
            throw SqlError(std::string("PostgreSQL: ") + e.what(), false, true);
        } catch (const pqxx::in_doubt_error& e) {
            // The commit may have gone through, so running the work again could apply it twice.
            GiveBack(std::move(connection));
            throw SqlError(std::string("PostgreSQL commit in doubt: ") + e.what(), true);
        } catch (const pqxx::failure& e) {
            GiveBack(std::move(connection));
            throw SqlError(std::string("PostgreSQL: ") + e.what(), false);
        } catch (...) {
            GiveBack(std::move(connection));
            throw;
        }
    }
}

void PostgresDatabase::Maintain() {
    auto connection = Borrow();
    // Tried once, without Attempt. tx ends with this block, before the connection goes back to the
    // pool.
    try {
        // VACUUM refuses to run inside a transaction block.
        pqxx::nontransaction tx(connection->connection);
        tx.exec("VACUUM (ANALYZE) ranking, rank_group, rank_bucket, nodes");
    } catch (const pqxx::failure& e) {
        GiveBack(std::move(connection));
        throw SqlError(std::string("PostgreSQL: ") + e.what(), false);
    }
    GiveBack(std::move(connection));
}

}  // namespace qf::server
