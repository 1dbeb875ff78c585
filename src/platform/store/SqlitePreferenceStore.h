#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

// The durable preference store: one SQLite file in write-ahead logging with full sync, each write its
// own transaction, so a killed process leaves every key with its old or its new value. The whole store
// is read into memory at open; reads never touch the file.
class SqlitePreferenceStore : public PreferenceStore {
public:
    // Name of the store's file inside the player's data directory.
    static constexpr const char* kFileName = "preferences.sqlite";

    // Opens the store at file, creating it when missing; nullptr with *error set when that fails.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file, std::string* error);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;

    bool SetString(const std::string& key, const std::string& value) override;
    bool SetInt(const std::string& key, int value) override;
    bool SetFloat(const std::string& key, float value) override;
    bool DeleteKey(const std::string& key) override;

private:
    explicit SqlitePreferenceStore(sqlite3* db);
    bool Prepare(std::string* error);
    bool ReadAll(std::string* error);
    // Writes one value in its own transaction; the cache follows only when the file has it.
    bool Write(const std::string& key, const MemoryPreferenceStore::Value& value);
    // Steps a bound write statement to its end and clears it; action names it in the log.
    bool Run(sqlite3_stmt* statement, const char* action, const std::string& key);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    MemoryPreferenceStore cache_;
};
