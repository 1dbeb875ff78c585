#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

// One row of a preference store's file as SQLite holds it: the recorded type, the storage class
// and the value's bytes in hexadecimal, so that two rows compare byte for byte.
struct StoreFileRow {
    int type = 0;
    std::string storage;
    std::string hex;
    bool operator==(const StoreFileRow&) const = default;
};

// Reads and writes rows of a store file directly, around the store: how a test makes a file the
// game did not write, and sees exactly what the game left in it.
class StoreFileRows {
public:
    explicit StoreFileRows(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
            Exec("CREATE TABLE IF NOT EXISTS preference (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                 " value NOT NULL)");
        }
    }
    ~StoreFileRows() { sqlite3_close(db); }
    StoreFileRows(const StoreFileRows&) = delete;
    StoreFileRows& operator=(const StoreFileRows&) = delete;

    // Stores a row whose value is the SQL expression valueSql, such as X'00FF' or 7 or 'text'.
    bool Put(const std::string& key, int type, const std::string& valueSql) {
        return Exec("INSERT OR REPLACE INTO preference (key, type, value) VALUES ('" + key + "', " +
                    std::to_string(type) + ", " + valueSql + ")");
    }

    std::optional<StoreFileRow> Get(const std::string& key) const {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT type, typeof(value), hex(value) FROM preference WHERE key = ?1", -1, &select,
                           nullptr);
        sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::optional<StoreFileRow> row;
        if (sqlite3_step(select) == SQLITE_ROW) {
            row = StoreFileRow{sqlite3_column_int(select, 0),
                               reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                               reinterpret_cast<const char*>(sqlite3_column_text(select, 2))};
        }
        sqlite3_finalize(select);
        return row;
    }

    bool Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* db = nullptr;
};
