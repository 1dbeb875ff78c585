/*
 * Gives a test its own database and takes it away afterwards. Create() makes a temporary
 * directory, then either points the address at a SQLite file in it or creates a randomly named
 * schema on a PostgreSQL cluster. The destructor drops the schema, if there is one, and removes
 * the directory.
 */
#include "server/TestDatabase.h"

#include <cstdlib>
#include <filesystem>

#include "server/core/Crypto.h"
#include "server/storage/SqlDatabase.h"

namespace qf::server::test {

std::string StorageName(Storage storage) { return storage == Storage::Sqlite ? "Sqlite" : "Postgres"; }

std::unique_ptr<TestDatabase> TestDatabase::Create(Storage storage, std::string* skip) {
    Crypto::Init();
    std::unique_ptr<TestDatabase> db(new TestDatabase());
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-server-test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *skip = "cannot create a temporary directory";
        return nullptr;
    }
    // Set before the later returns, so the destructor removes the directory even when no cluster
    // is configured.
    db->dir_ = pattern;
    if (storage == Storage::Sqlite) {
        db->url_ = "sqlite:" + db->dir_ + "/quillfern.db";
        return db;
    }
    const char* url = std::getenv("QF_TEST_POSTGRES_URL");
    if (!url || !*url) {
        *skip = "QF_TEST_POSTGRES_URL is not set; scripts/test starts a PostgreSQL cluster and sets it";
        return nullptr;
    }
    db->adminUrl_ = url;
    db->schema_ = "t_" + Crypto::RandomKey(12);
    // PostgreSQL folds unquoted names to lower case, and the statements here leave the schema
    // unquoted.
    for (auto& c : db->schema_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string error;
    auto admin = SqlDatabase::Open(db->adminUrl_, 1, &error);
    if (!admin) {
        *skip = "";
        throw std::runtime_error("cannot reach the test cluster: " + error);
    }
    admin->Run([&](SqlTransaction& tx) {
        tx.Execute("CREATE SCHEMA " + db->schema_);
        return true;
    });
    // Unqualified table names then resolve in the new schema. An address without a query gets
    // "?options=...", one that already has "?a=b" gets "&options=...".
    db->url_ = db->adminUrl_ + (db->adminUrl_.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + db->schema_;
    return db;
}

TestDatabase::~TestDatabase() {
    if (!schema_.empty()) {
        std::string error;
        if (auto admin = SqlDatabase::Open(adminUrl_, 1, &error)) {
            admin->Run([&](SqlTransaction& tx) {
                tx.Execute("DROP SCHEMA " + schema_ + " CASCADE");
                return true;
            });
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace qf::server::test
