/*
 * Picks the database backend from the prefix of the address and leaves the opening, with its error
 * report, to that backend; an unknown prefix or an empty SQLite path answers null.
 */
#include "server/storage/SqlDatabase.h"

#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"

namespace qf::server {

std::unique_ptr<SqlDatabase> SqlDatabase::Open(const std::string& url, int poolSize, std::string* error) {
    constexpr std::string_view kSqlite = "sqlite:";
    // A search from position 0 matches only a prefix: "sqlite:a.db" opens "a.db".
    if (url.rfind(kSqlite, 0) == 0) {
        std::string path = url.substr(kSqlite.size());
        if (path.empty()) {
            if (error) *error = "the SQLite address needs a file path: sqlite:PATH";
            return nullptr;
        }
        return SqliteDatabase::Open(path, error);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return PostgresDatabase::Open(url, poolSize, error);
    }
    if (error) *error = "unknown database address (expected sqlite:PATH or postgresql://...)";
    return nullptr;
}

}  // namespace qf::server
