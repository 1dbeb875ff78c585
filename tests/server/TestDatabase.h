#pragma once

#include <memory>
#include <string>

namespace qf::server::test {

// The storage a parameterised suite runs on.
enum class Storage { Sqlite, Postgres };

// Names the parameter in test names: "Sqlite", "Postgres".
std::string StorageName(Storage storage);

// A throw-away database for one test: a SQLite file in a fresh temporary directory, or a fresh schema
// (dropped at the end) on the cluster named by QF_TEST_POSTGRES_URL.
class TestDatabase {
public:
    // nullptr with *skip set when the storage is not available here (no PostgreSQL cluster).
    static std::unique_ptr<TestDatabase> Create(Storage storage, std::string* skip);
    ~TestDatabase();

    // Connection address for ServiceSettings::database and --db.
    const std::string& Url() const { return url_; }
    // A private directory for data files (signing secret, logs).
    const std::string& Dir() const { return dir_; }

private:
    TestDatabase() = default;

    std::string url_;
    std::string dir_;
    std::string adminUrl_;
    std::string schema_;
};

}  // namespace qf::server::test
