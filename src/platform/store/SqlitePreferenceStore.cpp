#include "platform/store/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include <limits>

namespace {

// The type tag stored with each value, so an integer never reads back as a float or a text.
enum ValueType : int { kText = 0, kInteger = 1, kReal = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preference ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value NOT NULL)";

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file,
                                                                   std::string* error) {
    std::string reason;
    sqlite3* db = nullptr;
    int opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(db));
    if (opened != SQLITE_OK) {
        reason = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        sqlite3_busy_timeout(db, 5000);
        if (Exec(db, "PRAGMA journal_mode=WAL", &reason) && Exec(db, "PRAGMA synchronous=FULL", &reason) &&
            Exec(db, kSchema, &reason) && store->Prepare(&reason) && store->ReadAll(&reason)) {
            return store;
        }
    }
    if (error) {
        *error = "Could not open the preference store " + file.string() + ": " + reason;
    }
    return nullptr;
}

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db) : db_(db) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close(db_);
}

bool SqlitePreferenceStore::Prepare(std::string* error) {
    const char* upsert =
        "INSERT INTO preference (key, type, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
    if (sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM preference WHERE key = ?1", -1, &erase_, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool SqlitePreferenceStore::ReadAll(std::string* error) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM preference", -1, &select, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    int step;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        int type = sqlite3_column_int(select, 1);
        int storage = sqlite3_column_type(select, 2);
        if (type == kText && storage == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            cache_.SetString(key, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 2))));
        } else if (type == kInteger && storage == SQLITE_INTEGER &&
                   sqlite3_column_int64(select, 2) >= std::numeric_limits<int>::min() &&
                   sqlite3_column_int64(select, 2) <= std::numeric_limits<int>::max()) {
            cache_.SetInt(key, static_cast<int>(sqlite3_column_int64(select, 2)));
        } else if (type == kReal && storage == SQLITE_FLOAT) {
            cache_.SetFloat(key, static_cast<float>(sqlite3_column_double(select, 2)));
        } else {
            spdlog::warn("Preference store: ignoring {0}, its value does not match its type {1}", key, type);
        }
    }
    if (step != SQLITE_DONE) {
        *error = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(select);
    return step == SQLITE_DONE;
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const { return cache_.HasKey(key); }

std::string SqlitePreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
    return cache_.GetString(key, fallback);
}

int SqlitePreferenceStore::GetInt(const std::string& key, int fallback) const { return cache_.GetInt(key, fallback); }

float SqlitePreferenceStore::GetFloat(const std::string& key, float fallback) const {
    return cache_.GetFloat(key, fallback);
}

bool SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    return Write(key, value) && cache_.SetString(key, value);
}

bool SqlitePreferenceStore::SetInt(const std::string& key, int value) {
    return Write(key, value) && cache_.SetInt(key, value);
}

bool SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
    return Write(key, value) && cache_.SetFloat(key, value);
}

bool SqlitePreferenceStore::DeleteKey(const std::string& key) {
    sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return Run(erase_, "delete", key) && cache_.DeleteKey(key);
}

bool SqlitePreferenceStore::Write(const std::string& key, const MemoryPreferenceStore::Value& value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (text->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            sqlite3_clear_bindings(upsert_);
            spdlog::error("Preference store could not write {0}: the value is too large", key);
            return false;
        }
        sqlite3_bind_int(upsert_, 2, kText);
        sqlite3_bind_text(upsert_, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else if (const auto* integer = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert_, 2, kInteger);
        sqlite3_bind_int(upsert_, 3, *integer);
    } else {
        sqlite3_bind_int(upsert_, 2, kReal);
        sqlite3_bind_double(upsert_, 3, static_cast<double>(std::get<float>(value)));
    }
    return Run(upsert_, "write", key);
}

bool SqlitePreferenceStore::Run(sqlite3_stmt* statement, const char* action, const std::string& key) {
    int step = sqlite3_step(statement);
    if (step != SQLITE_DONE) {
        spdlog::error("Preference store could not {0} {1}: {2}", action, key, sqlite3_errmsg(db_));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return step == SQLITE_DONE;
}
