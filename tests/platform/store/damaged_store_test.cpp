/*
 * Checks what happens to a store file that SQLite cannot use or that holds rows of unusual kinds.
 * The helpers build a healthy store or seeded random bytes, damage the file on disk while no store
 * has it open, and read it back raw. The tests then open it through OpenOrStartOver and compare
 * the copy set aside with the bytes read before the open. The last test plants rows through
 * StoreFileRows, copies them through the store and compares both rows in the file, closing each
 * connection before the next one opens.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "platform/engine/LogCapture.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/store/StoreFileRows.h"
#include "platform/store/TempDirectory.h"

namespace {

// Reads the whole file in binary. A file that cannot be opened gives an empty string, so a
// comparison with expected bytes fails instead of throwing.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is a temporary, so the bytes are flushed and the file closed before the next
// statement opens it.
void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The same seed and count give the same bytes on every run, so a test can call this again for the
// expected content instead of keeping it.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// A store the game wrote and closed: a save of some size spread over many pages, and a few settings.
void WriteHealthyStore(const std::filesystem::path& file) {
    // The store closes when this function returns, so callers damage a file that no connection
    // holds. A failed ASSERT leaves only this helper, not the calling test.
    auto store = SqlitePreferenceStore::Open(file, nullptr);
    ASSERT_NE(store, nullptr);
    std::string save = "{\"cash\":1,\"note\":\"";
    std::mt19937 random(3);
    for (int i = 0; i < 60000; ++i) {
        // Letters from a to z need no escaping, so the text around them stays valid JSON.
        save += static_cast<char>('a' + random() % 26);
    }
    ASSERT_TRUE(store->SetString("quillfern-save", save + "\"}"));
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(store->SetInt("setting" + std::to_string(i), i));
    }
}

// SQLite keeps the page size in bytes 16 and 17 of its 100-byte header, high byte first: 0x03 and
// 0xe8 make 3 * 256 + 232 = 1000. The length check also keeps both indexes inside the string.
void SetPageSize(const std::filesystem::path& file, unsigned char high, unsigned char low) {
    std::string bytes = Bytes(file);
    ASSERT_GT(bytes.size(), 100u);
    bytes[16] = static_cast<char>(high);
    bytes[17] = static_cast<char>(low);
    Write(file, bytes);
}

class DamagedStoreTest : public testing::Test {
protected:
    std::filesystem::path file() const { return folder.path() / SqlitePreferenceStore::kFileName; }
    // SQLite names the write-ahead log after the database file with this suffix, so the two belong
    // together only as long as their names match.
    std::filesystem::path log() const { return file().string() + "-wal"; }

    TempDirectory folder;
};

TEST_F(DamagedStoreTest, ADamagedFileIsKeptAsItWasAndANewStoreStarts) {
    struct Case {
        const char* name;
        // Gets a path inside an empty folder and has to create the file as well as damage it.
        std::function<void(const std::filesystem::path& file)> damage;
    } cases[] = {
        {"random bytes", [](const std::filesystem::path& file) { Write(file, RandomBytes(40000, 1)); }},
        {"cut short",
         [](const std::filesystem::path& file) {
             WriteHealthyStore(file);
             // The header survives, but the pages of the second half are gone.
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         }},
        {"cut inside the header",
         [](const std::filesystem::path& file) {
             WriteHealthyStore(file);
             // Leaves 60 bytes of the 100-byte header.
             std::filesystem::resize_file(file, 60);
         }},
        {"page size not a power of two",
         [](const std::filesystem::path& file) {
             WriteHealthyStore(file);
             // 1000 lies between the powers 512 and 1024, so the header itself is invalid.
             SetPageSize(file, 0x03, 0xe8);
         }},
        {"page size of another file",
         [](const std::filesystem::path& file) {
             WriteHealthyStore(file);
             // 0x0200 is 512, a size SQLite allows, so the header looks plausible and only the
             // pages contradict it.
             SetPageSize(file, 0x02, 0x00);
         }},
        {"a database of another shape",
         [](const std::filesystem::path& file) {
             // The constructor has already created the usual table, so it must be dropped first.
             // The result is a sound SQLite file in which only the columns are wrong.
             StoreFileRows other(file);
             other.Exec("DROP TABLE preference");
             other.Exec("CREATE TABLE preference (name TEXT, setting TEXT)");
             other.Exec("INSERT INTO preference VALUES ('quillfern-save', '{}')");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's store, log and kept copy, so that this case's checks see its
        // own files only.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        c.damage(file());
        // Must be read before the open, which puts a new store at this path.
        const std::string damaged = Bytes(file());
        LogCapture captured;

        std::string error;
        auto store = SqlitePreferenceStore::OpenOrStartOver(file(), &error);

        ASSERT_NE(store, nullptr) << error;
        std::filesystem::path kept = store->DamagedFileKeptAs();
        EXPECT_EQ(kept.parent_path(), folder.path());
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(kept.filename().string().rfind(std::string(SqlitePreferenceStore::kFileName) + ".damaged-", 0), 0u)
            << kept;
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
        EXPECT_TRUE(Bytes(kept) == damaged) << "kept byte for byte";
        EXPECT_TRUE(captured.Contains("is damaged")) << testing::PrintToString(captured.lines());
        EXPECT_TRUE(captured.Contains(kept.string()));
        EXPECT_FALSE(store->HasKey("quillfern-save"));

        ASSERT_TRUE(store->SetString("quillfern-save", "a new game"));
        // Closes the new store first; the plain Open that follows has no way to start over, so it
        // succeeds only if the new file is usable by itself.
        store.reset();
        auto reopened = SqlitePreferenceStore::Open(file(), &error);
        ASSERT_NE(reopened, nullptr) << error;
        EXPECT_EQ(reopened->GetString("quillfern-save"), "a new game");
        EXPECT_EQ(reopened->DamagedFileKeptAs(), "");
    }
}

TEST_F(DamagedStoreTest, TheLogBesideADamagedFileIsKeptWithIt) {
    const std::string damaged = RandomBytes(9000, 2);
    const std::string damagedLog = RandomBytes(5000, 3);
    Write(file(), damaged);
    Write(log(), damagedLog);

    auto store = SqlitePreferenceStore::OpenOrStartOver(file(), nullptr);

    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(Bytes(store->DamagedFileKeptAs()) == damaged);
    // The kept log takes the kept file's name plus the suffix, so the copies still form a pair.
    EXPECT_TRUE(Bytes(store->DamagedFileKeptAs() + "-wal") == damagedLog);
    // Writes something, so that the new store has had reason to use its own log before the old
    // place is checked.
    ASSERT_TRUE(store->SetInt("first_session", 1));
    EXPECT_FALSE(Bytes(log()) == damagedLog) << "the new store does not read the old log";
}

TEST_F(DamagedStoreTest, ASecondDamagedFileIsKeptBesideTheFirst) {
    Write(file(), RandomBytes(5000, 4));
    // The temporary store is destroyed at the end of this statement, so its connection is gone
    // before the file is overwritten with the second damage.
    std::string firstKept = SqlitePreferenceStore::OpenOrStartOver(file(), nullptr)->DamagedFileKeptAs();
    Write(file(), RandomBytes(5000, 5));

    auto store = SqlitePreferenceStore::OpenOrStartOver(file(), nullptr);

    ASSERT_NE(store, nullptr);
    EXPECT_NE(store->DamagedFileKeptAs(), firstKept);
    EXPECT_TRUE(Bytes(firstKept) == RandomBytes(5000, 4));
    EXPECT_TRUE(Bytes(store->DamagedFileKeptAs()) == RandomBytes(5000, 5));
}

TEST_F(DamagedStoreTest, AHealthyStoreOpensAsItWas) {
    WriteHealthyStore(file());
    auto store = SqlitePreferenceStore::OpenOrStartOver(file(), nullptr);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->DamagedFileKeptAs(), "");
    EXPECT_EQ(store->GetInt("setting39"), 39);
    // Counted while the store is open, because SQLite normally removes the log and the index when
    // the last connection closes. A copy set aside would make four.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3)
        << "the store, its log and its index, and no copy";
}

TEST_F(DamagedStoreTest, AFileThatCannotBeOpenedIsReportedAndLeftAlone) {
    struct Case {
        const char* name;
        std::filesystem::path file;
    } cases[] = {
        {"missing folder", folder.path() / "missing" / SqlitePreferenceStore::kFileName},
        {"a folder", folder.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(SqlitePreferenceStore::OpenOrStartOver(c.file, &error), nullptr);
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        // Neither the missing folder nor a new store or copy may appear.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
    }
}

TEST(SqliteStoredValueTest, ValuesNoTypedReadGivesBackAreKeptAndCopiedExactly) {
    TempDirectory folder;
    std::filesystem::path file = folder.path() / SqlitePreferenceStore::kFileName;
    // In each row the value does not fit its recorded type: 1099511627776 is 2 to the power 40 and
    // too wide for an int, while type 9 is paired with a real.
    struct Case {
        const char* key;
        int type;
        const char* valueSql;
    } cases[] = {
        {"blob", 0, "X'00FF7B0A'"},
        {"empty blob", 0, "X''"},
        {"wide integer", 1, "1099511627776"},
        {"integer under a text type", 0, "7"},
        {"text under an integer type", 1, "'12'"},
        {"real under an unknown type", 9, "0.1"},
    };
    {
        StoreFileRows rows(file);
        for (const Case& c : cases) {
            ASSERT_TRUE(rows.Put(c.key, c.type, c.valueSql)) << c.key;
        }
    }
    {
        auto store = SqlitePreferenceStore::Open(file, nullptr);
        ASSERT_NE(store, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_TRUE(store->HasKey(c.key));
            std::optional<StoredValue> stored = store->GetStored(c.key);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->type, c.type);
            // The fallbacks differ from what a conversion would give, so reading '12' as 12 or 7
            // as "7" would fail here.
            EXPECT_EQ(store->GetInt(c.key, -5), -5);
            EXPECT_EQ(store->GetString(c.key, "fallback"), "fallback");
            ASSERT_TRUE(store->SetStored(std::string(c.key) + " copy", *stored));
        }
    }
    StoreFileRows rows(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::optional<StoreFileRow> original = rows.Get(c.key);
        // Without this check two missing rows would compare equal and pass.
        ASSERT_TRUE(original);
        EXPECT_EQ(rows.Get(std::string(c.key) + " copy"), original);
    }
    // An empty blob and an empty text have the same empty hexadecimal form, so only the storage
    // class tells them apart.
    EXPECT_EQ(rows.Get("empty blob")->storage, "blob");
}

}  // namespace
