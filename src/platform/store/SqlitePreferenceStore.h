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
    // Put between a damaged file's name and the time it was set aside.
    static constexpr const char* kDamagedInfix = ".damaged-";

    // Opens the store at file, creating it when missing; nullptr with *error set when that fails.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file, std::string* error);
    // As Open, but a file that is damaged (not a database, malformed, or a database of another
    // shape) is moved aside with its log under the name "<file>.damaged-<local time>" and a new
    // store starts in its place. nullptr with *error when the file cannot be opened for another
    // reason, or cannot be moved aside: a damaged file is never overwritten.
    static std::unique_ptr<SqlitePreferenceStore> OpenOrStartOver(const std::filesystem::path& file,
                                                                  std::string* error);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::optional<StoredValue> GetStored(const std::string& key) const override;

    bool SetString(const std::string& key, const std::string& value) override;
    bool SetInt(const std::string& key, int value) override;
    bool SetFloat(const std::string& key, float value) override;
    bool SetStored(const std::string& key, const StoredValue& value) override;
    bool DeleteKey(const std::string& key) override;

    std::string DamagedFileKeptAs() const override { return damagedFileKeptAs_; }

private:
    explicit SqlitePreferenceStore(sqlite3* db);
    // Open's work; *damaged tells a damaged file from one that cannot be opened at all.
    static std::unique_ptr<SqlitePreferenceStore> OpenFile(const std::filesystem::path& file, std::string* reason,
                                                           bool* damaged);
    bool Prepare(std::string* error);
    bool ReadAll(std::string* error);
    // Writes one value in its own transaction; the cache follows only when the file has it.
    bool Write(const std::string& key, const StoredValue& value);
    // Steps a bound write statement to its end and clears it; action names it in the log.
    bool Run(sqlite3_stmt* statement, const char* action, const std::string& key);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    MemoryPreferenceStore cache_;
    std::string damagedFileKeptAs_;
};
