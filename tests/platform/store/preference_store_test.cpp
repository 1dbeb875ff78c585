/*
 * Holds the preference stores to one contract and then checks what only the SQLite one promises.
 * The parameterised tests run the same reads, overwrites and deletes against the memory store and
 * the SQLite store, so both must agree on types and fallbacks. The remaining tests work on files:
 * values are written, the store is closed by leaving a scope, and a new store reads them back or
 * checks the file's permissions. The last one covers paths that Open must refuse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/store/TempDirectory.h"

namespace {

// Builds one provider over a folder; the folder outlives the provider.
struct Provider {
    // Becomes the suffix of the test names, so it may hold only letters, digits and underscores.
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const std::filesystem::path& folder)> open;
};

std::unique_ptr<PreferenceStore> OpenSqlite(const std::filesystem::path& folder) {
    std::string error;
    // Uses the plain Open, so an unusable file gives null and a reported failure, not a fresh
    // store.
    auto store = SqlitePreferenceStore::Open(folder / SqlitePreferenceStore::kFileName, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

class PreferenceStoreTest : public testing::TestWithParam<Provider> {
protected:
    // Must be declared before the store: it is then built first, as the store's initializer needs
    // its path, and destroyed last, after the database has closed.
    TempDirectory folder;
    std::unique_ptr<PreferenceStore> store = GetParam().open(folder.path());
};

TEST_P(PreferenceStoreTest, ReadsEachValueAsItsOwnTypeOnlyAndFallsBackOtherwise) {
    ASSERT_TRUE(store->SetString("text", "honey"));
    ASSERT_TRUE(store->SetInt("integer", -7));
    ASSERT_TRUE(store->SetFloat("float", 0.1f));

    EXPECT_EQ(store->GetString("text"), "honey");
    EXPECT_EQ(store->GetInt("integer"), -7);
    // Compared exactly, so a float that loses precision on the way through the store fails.
    EXPECT_EQ(store->GetFloat("float"), 0.1f);

    // A key answers only to the getter of its own type.
    EXPECT_EQ(store->GetInt("text", 42), 42);
    EXPECT_EQ(store->GetFloat("text", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("integer", "fallback"), "fallback");
    EXPECT_EQ(store->GetFloat("integer", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("float", "fallback"), "fallback");
    EXPECT_EQ(store->GetInt("float", 42), 42);

    // An absent key gives the same fallbacks as a key of another type, so HasKey is what tells the
    // two apart.
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_EQ(store->GetString("absent", "fallback"), "fallback");
    EXPECT_EQ(store->GetInt("absent", 42), 42);
    EXPECT_EQ(store->GetFloat("absent", 2.5f), 2.5f);
}

TEST_P(PreferenceStoreTest, OverwriteReplacesValueAndTypeAndDeleteRemovesTheKey) {
    ASSERT_TRUE(store->SetInt("first_session", 1));
    ASSERT_TRUE(store->SetString("first_session", "again"));
    EXPECT_EQ(store->GetString("first_session"), "again");
    // The fallback -1 shows that the old integer 1 is gone and does not linger beside the text.
    EXPECT_EQ(store->GetInt("first_session", -1), -1);

    ASSERT_TRUE(store->DeleteKey("first_session"));
    EXPECT_FALSE(store->HasKey("first_session"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store->DeleteKey("never-written"));
}

INSTANTIATE_TEST_SUITE_P(Providers, PreferenceStoreTest,
                         testing::Values(Provider{"Memory",
                                                  [](const std::filesystem::path&) {
                                                      // Names the base class so that the lambda returns
                                                      // the type the provider's open function expects. The
                                                      // folder is ignored, as this store is built without
                                                      // a path.
                                                      return std::unique_ptr<PreferenceStore>(
                                                          new MemoryPreferenceStore());
                                                  }},
                                         Provider{"Sqlite", OpenSqlite}),
                         [](const testing::TestParamInfo<Provider>& info) { return info.param.name; });

TEST(SqlitePreferenceStoreTest, EveryValueAndItsTypeSurviveReopening) {
    TempDirectory folder;
    std::string longText(300000, 'x');
    // A zero inside the text: a store that treated it as a C string would return 1234 characters
    // instead of 300000.
    longText[1234] = '\0';
    // The smallest positive float, about 1.4e-45, which rounding or a short decimal form would
    // turn into zero.
    const float smallest = std::numeric_limits<float>::denorm_min();
    {
        auto store = OpenSqlite(folder.path());
        ASSERT_TRUE(store->SetString("long", longText));
        ASSERT_TRUE(store->SetString("empty", ""));
        ASSERT_TRUE(store->SetString("Badge\xC3\xA9 3", "unicode key"));
        ASSERT_TRUE(store->SetInt("min", std::numeric_limits<int>::min()));
        ASSERT_TRUE(store->SetInt("max", std::numeric_limits<int>::max()));
        ASSERT_TRUE(store->SetFloat("tiny", smallest));
        ASSERT_TRUE(store->SetFloat("TreeCount", 12.37f));
        ASSERT_TRUE(store->SetInt("deleted", 5));
        ASSERT_TRUE(store->DeleteKey("deleted"));
    }
    auto store = OpenSqlite(folder.path());
    EXPECT_EQ(store->GetString("long"), longText);
    // An empty text is a stored value, so the key exists and the read below must not use its
    // fallback.
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "fallback"), "");
    EXPECT_EQ(store->GetString("Badge\xC3\xA9 3"), "unicode key");
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetFloat("tiny"), smallest);
    EXPECT_EQ(store->GetFloat("TreeCount"), 12.37f);
    EXPECT_EQ(store->GetString("TreeCount", "not a text"), "not a text");
    EXPECT_FALSE(store->HasKey("deleted"));
}

TEST(SqlitePreferenceStoreTest, TheStoreAndItsJournalAreTheOwnersOnly) {
    TempDirectory folder;
    // Does not exist yet, so the loop sees one file the store creates itself and one it finds with
    // wider rights.
    std::filesystem::path fresh = folder.path() / "fresh.sqlite";
    std::filesystem::path loose = folder.path() / "loose.sqlite";
    {
        std::string error;
        auto made = SqlitePreferenceStore::Open(loose, &error);
        ASSERT_TRUE(made) << error;
        made->SetInt("kept", 1);
    }
    // A store left readable to everyone by an earlier version is tightened, and keeps its values.
    std::filesystem::permissions(loose, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    for (const std::filesystem::path& file : {fresh, loose}) {
        SCOPED_TRACE(file.filename().string());
        std::string error;
        auto store = SqlitePreferenceStore::Open(file, &error);
        ASSERT_TRUE(store) << error;
        // The write gives SQLite a reason to create the log, and the checks run while the store is
        // open, since closing the last connection normally removes the log.
        store->SetString("save", "{}");
        for (const std::string suffix : {"", "-wal"}) {
            std::filesystem::path part = file.string() + suffix;
            ASSERT_TRUE(std::filesystem::exists(part)) << part;
            // The mask leaves the nine read, write and execute bits, which must be exactly 0600.
            EXPECT_EQ(std::filesystem::status(part).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << part;
        }
    }
    std::string error;
    // Reads the value written before the permissions were changed, so tightening them must not
    // have replaced the file with a new store.
    EXPECT_EQ(SqlitePreferenceStore::Open(loose, &error)->GetInt("kept"), 1) << error;
}

TEST(SqlitePreferenceStoreTest, OpenReportsAFileItCannotUseInsteadOfFailingLater) {
    TempDirectory folder;
    std::filesystem::path garbage = folder.path() / "garbage.sqlite";
    // The temporary stream closes here, so the text is on disk before Open reads it.
    std::ofstream(garbage) << "this is not a database, only some text that is long enough to have a header";

    struct Case {
        const char* name;
        std::filesystem::path file;
    } cases[] = {
        {"missing folder", folder.path() / "missing" / "preferences.sqlite"},
        {"not a database", garbage},
        {"a folder", folder.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Unlike OpenOrStartOver, plain Open must refuse the text file as well and start no new
        // store in its place.
        EXPECT_EQ(SqlitePreferenceStore::Open(c.file, &error), nullptr);
        // The message has to name the path, so that a reader of the error knows which file was
        // meant.
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
    }
}

}  // namespace
