/*
 * Keeps preferences in one SQLite table and answers reads from a copy in memory. OpenFile checks
 * the file, prepares the statements, switches on write-ahead logging and has ReadAll fill the
 * cache; OpenOrStartOver adds moving a damaged file aside and trying once more. From then on a
 * change goes to the database first and to the cache when that succeeded, so reads do not run
 * ahead of the disk. The two prepared statements are shared by all writes and deletes, and Run
 * resets them after each use.
 */
#include "platform/store/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

namespace {

// The value column has no declared type, so SQLite keeps what is bound to it as it is: the text 12
// stays a text and does not turn into an integer.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preference ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value NOT NULL)";

// The files SQLite keeps beside a database in write-ahead logging; they belong to it.
constexpr std::array<const char*, 2> kCompanions = {"-wal", "-shm"};

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = message ? message : sqlite3_errmsg(db);
        // SQLite allocated the message, so it is released here, after the copy; freeing a null
        // pointer does nothing.
        sqlite3_free(message);
        return false;
    }
    return true;
}

// SQLite's answers for a file that holds something other than a sound database.
bool IsDamage(int code) {
    // Extended codes carry the primary one in their low byte: 267, a form of SQLITE_CORRUPT, gives
    // 11 here.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Reads every page of the file; false with *problem when a page or a row is damaged, *damaged
// telling damage from a failure to read at all.
bool QuickCheck(sqlite3* db, std::string* problem, bool* damaged) {
    sqlite3_stmt* check = nullptr;
    // The argument 1 stops the check at the first problem, which is enough to reject the file.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK) {
        *problem = sqlite3_errmsg(db);
        *damaged = IsDamage(sqlite3_extended_errcode(db));
        return false;
    }
    bool sound = true;
    int step;
    while ((step = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        std::string line = text ? text : "";
        // A sound database answers with the single row "ok"; other text describes what is wrong.
        if (line != "ok") {
            *problem = line;
            *damaged = true;
            sound = false;
        }
    }
    // The check itself failed to finish. The error code decides whether that is damage, so that a
    // busy or unreadable file is not taken for a broken one.
    if (step != SQLITE_DONE) {
        *problem = sqlite3_errmsg(db);
        *damaged = IsDamage(sqlite3_extended_errcode(db));
        sound = false;
    }
    sqlite3_finalize(check);
    return sound;
}

// How many tables named like the store's the file holds: 0 in a new file.
bool TableCount(sqlite3* db, int* count, std::string* error) {
    sqlite3_stmt* select = nullptr;
    const char* sql = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'preference'";
    // A count gives one row even when nothing matches, so having no row means the query failed.
    bool read = sqlite3_prepare_v2(db, sql, -1, &select, nullptr) == SQLITE_OK && sqlite3_step(select) == SQLITE_ROW;
    if (read) {
        *count = sqlite3_column_int(select, 0);
    } else {
        *error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(select);
    return read;
}

const char* StorageName(int storage) {
    switch (storage) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real";
        case SQLITE_TEXT: return "a text";
        case SQLITE_BLOB: return "a blob";
        default: return "nothing";
    }
}

int StorageOf(const StoredValue& value) {
    // Indexed by the variant's alternative, so the order must follow StoredValue::value: text,
    // integer, double, Blob. Reordering one without the other would write values with the wrong
    // storage.
    static constexpr std::array<int, 4> kStorage = {SQLITE_TEXT, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_BLOB};
    return kStorage[value.value.index()];
}

// The storage a value of this recorded type is written with; 0 for a type no write records.
int StorageOfType(int type) {
    switch (type) {
        case StoredValue::kText: return SQLITE_TEXT;
        case StoredValue::kInteger: return SQLITE_INTEGER;
        case StoredValue::kReal: return SQLITE_FLOAT;
        // SQLite's storage codes start at 1, so 0 matches none of them and ReadAll reports an
        // unknown type as a mismatch.
        default: return 0;
    }
}

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // Gives 15 characters and a terminator, well within the buffer. Two calls within one second
    // give the same stamp, which is why SetAside can add a number.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ignored;
    // Links are not followed, so a dangling one still counts as something in the way. A lookup
    // that fails for another reason also counts as present, which makes callers avoid the name.
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

// Renames without ever replacing what is at `to`; false with *why otherwise.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why) {
    // The kernel tests for the target and renames in one step, so nothing can appear at the new
    // name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the flag: the data folder's lock keeps other writers away meanwhile.
        if (Exists(to)) {
            *why = to.string() + " is in the way";
            return false;
        }
        // Plain rename would replace the target, hence the test before it. If it fails, its errno
        // goes into the message below.
        if (std::rename(from.c_str(), to.c_str()) == 0) {
            return true;
        }
    }
    *why = "cannot rename " + from.string() + ": " + std::strerror(errno);
    return false;
}

// Moves file and its companions aside under a name of their own; the new name of file, or empty
// with *why, in which case everything is where it was.
std::filesystem::path SetAside(const std::filesystem::path& file, std::string* why) {
    // The stamp is taken once, so the numbered names tried below share it even if the second
    // changes meanwhile.
    const std::string base = file.string() + SqlitePreferenceStore::kDamagedInfix + LocalTimeStamp();
    for (int n = 1; n < 1000; ++n) {
        // The first try has no number; the second ends in -2, and the last in -999.
        std::filesystem::path kept = n == 1 ? base : base + "-" + std::to_string(n);
        bool free = !Exists(kept);
        for (const char* companion : kCompanions) {
            // The companions' names must be free as well: SQLite pairs files by name, so a stray
            // log beside the kept database would be taken for its own.
            free = free && !Exists(kept.string() + companion);
        }
        if (!free) {
            continue;
        }
        if (!MoveWithoutReplacing(file, kept, why)) {
            return {};
        }
        // Remembers which companions were moved, so that a later failure can put back just those.
        std::vector<const char*> moved;
        for (const char* companion : kCompanions) {
            std::filesystem::path from = file.string() + companion;
            if (!Exists(from)) {
                // A companion that is not there is no failure; SQLite may have removed it at a
                // clean close.
                continue;
            }
            if (!MoveWithoutReplacing(from, kept.string() + companion, why)) {
                std::string ignored;
                for (const char* back : moved) {
                    // The way back writes its errors to ignored, so *why still names the failure
                    // that caused it.
                    MoveWithoutReplacing(kept.string() + back, file.string() + back, &ignored);
                }
                MoveWithoutReplacing(kept, file, &ignored);
                return {};
            }
            moved.push_back(companion);
        }
        return kept;
    }
    *why = "every name for a copy is taken";
    return {};
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file,
                                                                   std::string* error) {
    std::string reason;
    bool damaged = false;
    // The damage flag goes unused here: this way of opening reports a damaged file like other
    // failures and leaves it in its place.
    auto store = OpenFile(file, &reason, &damaged);
    if (!store && error) {
        *error = "Could not open the preference store " + file.string() + ": " + reason;
    }
    return store;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenOrStartOver(const std::filesystem::path& file,
                                                                              std::string* error) {
    std::string reason;
    bool damaged = false;
    if (auto store = OpenFile(file, &reason, &damaged)) {
        return store;
    }
    // Returns a null pointer, which converts to the empty result, so a failing path can set the
    // message and leave in one statement.
    auto fail = [error](std::string message) {
        if (error) {
            *error = std::move(message);
        }
        return nullptr;
    };
    // A file that is locked, or may not be read, can still hold a good record, so without signs of
    // damage it is not moved.
    if (!damaged) {
        return fail("Could not open the preference store " + file.string() + ": " + reason);
    }
    std::string why;
    // The failed OpenFile has destroyed its store, so the connection is closed before its files
    // are renamed.
    std::filesystem::path kept = SetAside(file, &why);
    if (kept.empty()) {
        return fail("The preference store " + file.string() + " is damaged (" + reason +
                    ") and could not be moved aside (" + why + "); it is left as it is");
    }
    spdlog::error("The preference store {0} is damaged ({1}); it is kept as {2} and a new store is started",
                  file.string(), reason, kept.string());
    std::string freshReason;
    // With the old file moved away this creates a new one. It is tried once; on failure the
    // damaged copy stays under its new name, which the message gives.
    auto fresh = OpenFile(file, &freshReason, &damaged);
    if (!fresh) {
        return fail("A new preference store could not be started at " + file.string() + " (" + freshReason +
                    "); the damaged one is kept as " + kept.string());
    }
    // Set on this path alone, so an empty value tells that the store opened as it was.
    fresh->damagedFileKeptAs_ = kept.string();
    return fresh;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenFile(const std::filesystem::path& file,
                                                                       std::string* reason, bool* damaged) {
    // The save is the player's own: the file is made, or kept, owner-only, and SQLite gives its
    // journal the file's mode. A path that cannot be opened here is left for SQLite to report.
    int own = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The mode given to open applies to a new file; fchmod also narrows one that was there
    // already.
    if (own >= 0) {
        ::fchmod(own, 0600);
        ::close(own);
    }
    sqlite3* db = nullptr;
    int opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Wrapped before the result is tested, because SQLite usually hands out a connection even when
    // opening fails, and the destructor then closes it.
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(db));
    *damaged = false;
    if (opened != SQLITE_OK) {
        *reason = db ? sqlite3_errmsg(db) : "out of memory";
        return nullptr;
    }
    // Another connection's lock is waited out for up to 5 seconds before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    // Checked before anything writes, so that a damaged file is set aside as it was found.
    if (QuickCheck(db, reason, damaged)) {
        int tables = 0;
        bool ready = TableCount(db, &tables, reason);
        if (ready && tables > 0 && !store->Prepare(reason)) {
            // Our statements fail on a database only when its table has another shape.
            ready = false;
            *damaged = true;
        }
        // In a new file the statements cannot compile until kSchema has made the table, so Prepare
        // comes last there. The test on tables keeps it from running twice, which would lose the
        // first pair of statements. FULL syncs the log at each commit, so a finished write
        // outlasts a power cut.
        ready = ready && Exec(db, "PRAGMA journal_mode=WAL", reason) &&
                Exec(db, "PRAGMA synchronous=FULL", reason) && Exec(db, kSchema, reason) &&
                (tables > 0 || store->Prepare(reason));
        // The store is handed out after every row has been read; a partly filled cache would make
        // keys look absent.
        if (ready && store->ReadAll(reason)) {
            return store;
        }
        *damaged = *damaged || IsDamage(sqlite3_extended_errcode(db));
    }
    if (*damaged) {
        // Closing would copy the log into the damaged file; it is kept as it was found instead.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // Leaving here destroys the store and closes the connection, so the setting above has to be
    // made before this point.
    return nullptr;
}

// Takes over the connection, null included; the destructor closes it.
SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db) : db_(db) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // Statements go before the connection, as sqlite3_close refuses to close while one is open.
    // Null pointers, left when Prepare did not run or failed, are accepted by these calls.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close(db_);
}

bool SqlitePreferenceStore::Prepare(std::string* error) {
    // Inserting and replacing are one statement, so type and value change together and a crash
    // cannot leave a new type beside an old value.
    const char* upsert =
        "INSERT INTO preference (key, type, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
    // If the second statement fails to compile, the first stays in its field and the destructor
    // releases it.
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
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // The length comes from SQLite and not from a terminator, so a key with a zero byte inside
        // stays whole. The text is fetched first because fetching may convert the column and
        // change its byte count.
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        StoredValue stored;
        stored.type = sqlite3_column_int(select, 1);
        // Asked before the value is fetched, since fetching it as another type could convert it.
        // The branches below follow what is stored, not the recorded type.
        int storage = sqlite3_column_type(select, 2);
        if (storage == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            stored.value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
        } else if (storage == SQLITE_INTEGER) {
            stored.value = static_cast<std::int64_t>(sqlite3_column_int64(select, 2));
        } else if (storage == SQLITE_FLOAT) {
            stored.value = sqlite3_column_double(select, 2);
        } else if (storage == SQLITE_BLOB) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 2));
            // SQLite gives a null pointer for a blob of no bytes; it becomes an empty Blob and the
            // key still exists.
            stored.value = StoredValue::Blob{std::string(bytes ? bytes : "",
                                                         static_cast<std::size_t>(sqlite3_column_bytes(select, 2)))};
        } else {
            spdlog::warn("Preference store: ignoring {0}, it holds no value", key);
            // A NULL has no counterpart in StoredValue, so the key will read as absent.
            continue;
        }
        // Such a row goes into the cache all the same: a text recorded as type 1 makes GetInt give
        // its fallback, while HasKey and GetStored still see it and a backup can copy it.
        if (storage != StorageOfType(stored.type)) {
            spdlog::warn("Preference store: {0} holds {1} where its type {2} belongs; it is kept but not read", key,
                         StorageName(storage), stored.type);
        }
        // Goes to the cache directly; the store's own SetStored would write the row back to the
        // database being read.
        cache_.SetStored(key, stored);
    }
    // The loop also ends on an error. The rows cached so far do not matter then, because OpenFile
    // drops the store when this returns false.
    if (step != SQLITE_DONE) {
        *error = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(select);
    return step == SQLITE_DONE;
}

// This and the reads below answer from the cache, so a change made to the file by another
// connection after opening is not seen.
bool SqlitePreferenceStore::HasKey(const std::string& key) const { return cache_.HasKey(key); }

std::string SqlitePreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
    return cache_.GetString(key, fallback);
}

int SqlitePreferenceStore::GetInt(const std::string& key, int fallback) const { return cache_.GetInt(key, fallback); }

float SqlitePreferenceStore::GetFloat(const std::string& key, float fallback) const {
    return cache_.GetFloat(key, fallback);
}

std::optional<StoredValue> SqlitePreferenceStore::GetStored(const std::string& key) const {
    return cache_.GetStored(key);
}

bool SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    // The typed setters pair the value with its matching type, so the mismatch ReadAll warns about
    // cannot come from them.
    return SetStored(key, {StoredValue::kText, value});
}

bool SqlitePreferenceStore::SetInt(const std::string& key, int value) {
    return SetStored(key, {StoredValue::kInteger, std::int64_t{value}});
}

bool SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
    return SetStored(key, {StoredValue::kReal, static_cast<double>(value)});
}

bool SqlitePreferenceStore::SetStored(const std::string& key, const StoredValue& value) {
    // The database comes first and && stops at its failure. The other way round, a refused write
    // would still be read back until the game ended.
    return Write(key, value) && cache_.SetStored(key, value);
}

bool SqlitePreferenceStore::DeleteKey(const std::string& key) {
    // SQLITE_STATIC lends the key's bytes without a copy, so they must stay unchanged until Run
    // has cleared the binding.
    sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // Deleting an absent key is a success for SQLite too, so the answer is true and the cache has
    // nothing to drop.
    return Run(erase_, "delete", key) && cache_.DeleteKey(key);
}

bool SqlitePreferenceStore::Write(const std::string& key, const StoredValue& value) {
    // Points at the bytes of a text or a blob and stays null for numbers, which need no size
    // check.
    const std::string* bytes = std::get_if<std::string>(&value.value);
    if (const auto* blob = std::get_if<StoredValue::Blob>(&value.value)) {
        bytes = &blob->bytes;
    }
    // The bind calls below take the length as an int, so a larger size would not survive the cast.
    if (bytes != nullptr && bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        spdlog::error("Preference store could not write {0}: the value is too large", key);
        return false;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value.type);
    // Chosen by what the value holds and not by value.type, so a mismatched pair is written as it
    // is and GetStored gives back an equal one. In the text and blob cases bytes has been set
    // above.
    switch (StorageOf(value)) {
        case SQLITE_TEXT:
            sqlite3_bind_text(upsert_, 3, bytes->data(), static_cast<int>(bytes->size()), SQLITE_STATIC);
            break;
        case SQLITE_BLOB:
            // The bytes of an empty string are never a null pointer, so an empty blob stays a blob.
            sqlite3_bind_blob(upsert_, 3, bytes->data(), static_cast<int>(bytes->size()), SQLITE_STATIC);
            break;
        case SQLITE_INTEGER:
            sqlite3_bind_int64(upsert_, 3, std::get<std::int64_t>(value.value));
            break;
        default:
            // SQLite turns NaN into NULL, which the NOT NULL column refuses, so writing one fails
            // and the old value stays.
            sqlite3_bind_double(upsert_, 3, std::get<double>(value.value));
            break;
    }
    return Run(upsert_, "write", key);
}

bool SqlitePreferenceStore::Run(sqlite3_stmt* statement, const char* action, const std::string& key) {
    // No transaction is open around it, so the statement commits by itself and SQLITE_DONE means
    // that the change is stored.
    int step = sqlite3_step(statement);
    if (step != SQLITE_DONE) {
        spdlog::error("Preference store could not {0} {1}: {2}", action, key, sqlite3_errmsg(db_));
    }
    // Done after a failure as well: a statement that has not been reset refuses new bindings, and
    // the next write would fail with it.
    sqlite3_reset(statement);
    // Resetting keeps the bindings, so they are cleared apart; otherwise the statement would go on
    // pointing at the caller's strings after they are gone.
    sqlite3_clear_bindings(statement);
    return step == SQLITE_DONE;
}
