/*
 * Checks how DataManager loads, saves and protects the player's record. Building a scene makes the
 * manager load from the store it was given; a test then alters the database in memory, triggers a
 * save directly or through pause, quit or frames, and reads the store back. The recurring rule is
 * that a save which cannot be read is first kept under a backup key, and its own key is written
 * again only if that worked. Time comes from a manual clock, so stamps and backup keys can be
 * compared as exact texts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hub/DataManager.h"
#include "economy/DatabaseJson.h"
#include "economy/GameUtilities.h"
#include "economy/SaveFixtures.h"
#include "platform/engine/Clock.h"
#include "platform/engine/LogCapture.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/store/StoreFileRows.h"
#include "platform/store/TempDirectory.h"
#include "shell/Notification.h"
#include "platform/engine/Text.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class DataManagerTest : public testing::Test {
protected:
    // Parses the text now in the store afresh on each call, so it shows what a restart would find
    // and not what the manager holds in memory. A parse failure is recorded and a default Database
    // returned, since a function with a result cannot use ASSERT.
    Database Stored() {
        std::string error;
        std::optional<Database> stored = DatabaseJson::FromText(store.GetString(configuration.general.dataName), &error);
        EXPECT_TRUE(stored.has_value()) << error;
        return stored.value_or(Database());
    }

    Configuration configuration = SaveTestConfiguration();
    MemoryPreferenceStore store;
    ManualClock clock{1798016666.0, 3600};  // 2026-12-23T10:04:26+01:00
};

TEST_F(DataManagerTest, FirstStartStoresOneNewGameAndPlaysItsStoredForm) {
    SaveScene game(configuration, store, clock);
    const Database& database = game.manager->database;

    // One entry means the first start wrote the save and nothing else, in particular no backup.
    ASSERT_EQ(store.values().size(), 1u);
    EXPECT_EQ(Stored(), database);
    EXPECT_EQ(database.cash, 250.0);
    EXPECT_EQ(database.diamond, 20);
    ASSERT_EQ(database.restaurant.size(), 1u);
    const Restaurant& world = database.restaurant[0];
    EXPECT_TRUE(world.kitchen.empty());
    EXPECT_EQ(world.elevator.level, 1);
    EXPECT_EQ(world.restaurant.level, 1);
    // Comes from barrierStep, which SaveTestConfiguration sets to 5.
    EXPECT_EQ(world.barrier.nextBarrierFloor, 5);
    EXPECT_EQ(world.dateTime, "2026-12-23T10:04:26+01:00");
    EXPECT_EQ(database.freeCashData.lastTimeGetFree, "2026-12-23T10:04:26+01:00");
    EXPECT_EQ(&DataManager::Instance(), game.manager);
}

TEST_F(DataManagerTest, SavedGameComesBackEqualFromTheFileAfterARestart) {
    TempDirectory folder;
    std::filesystem::path file = folder.path() / SqlitePreferenceStore::kFileName;
    Database saved;
    {
        // The block destroys the scene and then the store before the file is opened again, so the
        // second half reads what reached the disk.
        auto sqlite = SqlitePreferenceStore::Open(file, nullptr);
        ASSERT_NE(sqlite, nullptr);
        SaveScene game(configuration, *sqlite, clock);
        Database& database = game.manager->database;
        database.cash = 4.2e17 + 0.3;
        database.tutorialCompleted = {1, 2};
        // 1e16 / 7 and 0.1 have no exact short decimal form, so a writer that drops digits would
        // bring back different numbers and fail the comparison.
        database.restaurant[0].kitchen = {{12, 0, 1e16 / 7}, {3, 1, 0.1}};
        database.restaurant[0].profile.resize(2);
        clock.Advance(90);
        ASSERT_TRUE(game.manager->SaveDatabase());
        // Copied after saving because SaveDatabase stamps the world's time: 90 seconds past
        // 10:04:26 is 10:05:56. A copy made earlier would hold the old stamp.
        saved = database;
    }
    auto sqlite = SqlitePreferenceStore::Open(file, nullptr);
    ASSERT_NE(sqlite, nullptr);
    SaveScene restarted(configuration, *sqlite, clock);
    EXPECT_EQ(restarted.manager->database, saved);
    EXPECT_EQ(saved.restaurant[0].dateTime, "2026-12-23T10:05:56+01:00");
}

TEST_F(DataManagerTest, SavesOnPauseOnQuitAndEveryThirtySecondsOfPlayButNotOnResume) {
    SaveScene game(configuration, store, clock);
    Database& database = game.manager->database;
    auto storedCash = [&] { return Stored().cash; };

    clock.Advance(60);
    game.scene->BroadcastPause(true);
    EXPECT_EQ(Stored().restaurant[0].dateTime, "2026-12-23T10:05:26+01:00") << "stamped though nothing changed";

    // Changes memory without saving. The store must still hold 250 after the resume, and the quit
    // then has to bring it to 1.
    database.cash = 1.0;
    game.scene->BroadcastPause(false);
    EXPECT_EQ(storedCash(), 250.0);
    game.scene->BroadcastQuit();
    EXPECT_EQ(storedCash(), 1.0);

    database.cash = 2.0;
    // Counts from 1 and so plays 1799 frames, one short of the 1800 that make thirty seconds at 60
    // per second. The clock is not advanced here, so the interval has to come from the frame
    // times.
    for (int frame = 1; frame < 30 * 60; ++frame) {
        game.scene->Frame(kFrame);
    }
    EXPECT_EQ(storedCash(), 1.0) << "a frame before thirty seconds of play";
    game.scene->Frame(kFrame);
    EXPECT_EQ(storedCash(), 2.0);

    database.cash = 3.0;
    // A full 1800 frames this time, which shows that the count starts over after a timed save.
    for (int frame = 0; frame < 30 * 60; ++frame) {
        game.scene->Frame(kFrame);
    }
    EXPECT_EQ(storedCash(), 3.0) << "and again thirty seconds later";
}

TEST_F(DataManagerTest, UnreadableSaveIsKeptUnderABackupKeyAndANewGameStarts) {
    const std::string backupKey = "quillfern-save.backup.2026-12-23T10:04:26+01:00";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"torn text", R"({"cash":12.5,"diamond":3,"restaurant":[{"kitch)", "not JSON"},
        {"amount out of range", R"({"diamond":1e12,"restaurant":[{}]})", "diamond must be a whole number"},
        {"negative level", R"({"restaurant":[{"kitchen":[{"level":-1}]}]})", "kitchen[0].level must be at least 1"},
        {"world past the list", R"({"targetRestaurant":2,"restaurant":[{}]})", "targetRestaurant 2 names no world"},
        {"no world", R"({"restaurant":[]})", "at least one world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store for each case, because the clock stands still and a shared store would already
        // hold this backup key from the case before.
        MemoryPreferenceStore caseStore;
        caseStore.SetString(configuration.general.dataName, c.text);
        // Has to exist before the scene, since the manager loads, and logs its reason, while
        // SaveScene is being constructed.
        LogCapture log;

        SaveScene game(configuration, caseStore, clock);

        EXPECT_EQ(game.manager->backupKey(), backupKey);
        EXPECT_EQ(caseStore.GetString(backupKey), c.text);
        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_TRUE(log.Contains(backupKey));
        EXPECT_EQ(game.manager->database, Database(configuration, "2026-12-23T10:04:26+01:00"));
        // Compares an optional with a Database. An empty optional is unequal to any value, so a
        // stored text that cannot be parsed fails here without a separate check.
        EXPECT_EQ(DatabaseJson::FromText(caseStore.GetString(configuration.general.dataName), nullptr),
                  game.manager->database);
    }
}

TEST_F(DataManagerTest, SecondUnreadableSaveInTheSameSecondGetsABackupKeyOfItsOwn) {
    const std::string firstKey = "quillfern-save.backup.2026-12-23T10:04:26+01:00";
    store.SetString(firstKey, "an earlier unreadable save");
    store.SetString(configuration.general.dataName, "garbage");

    SaveScene game(configuration, store, clock);

    // The key is built from the time to the second, so a second backup at the same moment gets
    // "-2" appended and the earlier one stays untouched.
    EXPECT_EQ(game.manager->backupKey(), firstKey + "-2");
    EXPECT_EQ(store.GetString(firstKey), "an earlier unreadable save");
    EXPECT_EQ(store.GetString(firstKey + "-2"), "garbage");
}

TEST_F(DataManagerTest, UnreadableSaveThatCannotBeBackedUpIsNeverOverwritten) {
    store.SetString(configuration.general.dataName, "garbage");
    store.failWrites = true;
    SaveScene game(configuration, store, clock);
    // Writes work again from here on, so only the manager's own refusal can keep the unreadable
    // text in place during the save, pause and quit below.
    store.failWrites = false;

    EXPECT_EQ(game.manager->database.restaurant.size(), 1u) << "plays a new game";
    EXPECT_FALSE(game.manager->SaveDatabase());
    game.scene->BroadcastPause(true);
    game.scene->BroadcastQuit();
    EXPECT_EQ(store.GetString(configuration.general.dataName), "garbage");
    EXPECT_EQ(store.values().size(), 1u);
}

TEST_F(DataManagerTest, SaveThatCannotBeStoredReportsFalseAndLeavesTheLastSave) {
    struct Case {
        const char* name;
        std::function<void(DataManager&)> spoil;
        const char* reason;
    } cases[] = {
        {"store refuses", [this](DataManager&) { store.failWrites = true; }, "the store refused"},
        {"amount JSON cannot hold",
         [](DataManager& manager) { manager.database.cash = std::numeric_limits<double>::infinity(); },
         "cash is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by the cases. Left on from the first case, the refusal would make
        // the second fail to save for the wrong reason.
        store.failWrites = false;
        SaveScene game(configuration, store, clock);
        const std::string before = store.GetString(configuration.general.dataName);
        // Makes the record differ from the stored one, so a save that did get through would show
        // up as a changed text.
        game.manager->database.diamond = 999;
        c.spoil(*game.manager);
        LogCapture log;

        EXPECT_FALSE(game.manager->SaveDatabase());

        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_EQ(store.GetString(configuration.general.dataName), before);
    }
}

TEST_F(DataManagerTest, ASaveValueOfAnyStorageIsBackedUpByteForByteAndANewGameStarts) {
    const std::string backupKey = "quillfern-save.backup.2026-12-23T10:04:26+01:00";
    // The recorded type and the SQL literal are set separately, so a row can claim one type and
    // hold a value of another.
    struct Case {
        const char* name;
        int type;
        const char* valueSql;
        const char* reason;
    } cases[] = {
        {"blob under the text type", StoredValue::kText, "X'7B2263617368223A0031327D'", "12 bytes of raw data"},
        {"empty blob", StoredValue::kText, "X''", "0 bytes of raw data"},
        {"integer", StoredValue::kInteger, "7", "the integer 7"},
        {"integer wider than int", StoredValue::kInteger, "1099511627776", "the integer 1099511627776"},
        {"real", StoredValue::kReal, "0.25", "a number"},
        {"save text under the integer type", StoredValue::kInteger, "'{\"restaurant\":[{}]}'", "recorded as type 1"},
        {"torn text", StoredValue::kText, "'{\"cash\":12.5,\"restaurant\":[{\"kitch'", "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        std::filesystem::path file = folder.path() / SqlitePreferenceStore::kFileName;
        std::optional<StoreFileRow> original;
        {
            StoreFileRows rows(file);
            ASSERT_TRUE(rows.Put(configuration.general.dataName, c.type, c.valueSql));
            // Read back before the manager sees the file, as the row that the backup must equal in
            // both type and value.
            original = rows.Get(configuration.general.dataName);
        }
        LogCapture log;
        {
            auto sqlite = SqlitePreferenceStore::Open(file, nullptr);
            ASSERT_NE(sqlite, nullptr);
            SaveScene game(configuration, *sqlite, clock);

            EXPECT_EQ(game.manager->backupKey(), backupKey);
            EXPECT_EQ(game.manager->unreadableSaveNotice(), DataManager::kUnreadableSaveKept);
            EXPECT_EQ(game.manager->database, Database(configuration, "2026-12-23T10:04:26+01:00"));
            // Saves once more after the backup was made, so the check below also covers that later
            // saves leave it alone.
            game.scene->BroadcastQuit();
        }
        EXPECT_TRUE(log.Contains(c.reason)) << testing::PrintToString(log.lines());
        EXPECT_TRUE(log.Contains(backupKey));
        StoreFileRows rows(file);
        EXPECT_EQ(rows.Get(backupKey), original) << "the backup is the row that was there";
        auto reopened = SqlitePreferenceStore::Open(file, nullptr);
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(DatabaseJson::FromText(reopened->GetString(configuration.general.dataName), nullptr))
            << "the new game is stored as a text";
    }
}

TEST_F(DataManagerTest, AStoreThatReplacedADamagedFileTellsThePlayerOnceTheSceneStarts) {
    store.damagedFileKeptAs = "/data/preferences.sqlite.damaged-20261223-100426";
    auto scene = std::make_unique<Scene>("Game");
    Scene::SetCurrent(scene.get());
    Notification* notification = nullptr;
    Text* warning = nullptr;
    DataManager* manager = nullptr;
    // The scene is built by hand because SaveScene wires no Notification. The pointers are set
    // inside the callback since the manager loads before Build returns.
    scene->Build([&](Scene& built) {
        manager = built.CreateNode("DataManager")->AddComponent<DataManager>();
        manager->configuration = &configuration;
        manager->store = &store;
        manager->clock = &clock;
        notification = built.CreateNode("Notification")->AddComponent<Notification>();
        notification->warningPopup = built.CreateNode("WarningPopup");
        // Hidden first, so that a visible popup later can be put down to the manager's notice.
        notification->warningPopup->SetActive(false);
        warning = notification->warningPopup->AddComponent<Text>();
        notification->warning = warning;
        notification->confirmPopup = built.CreateNode("ConfirmPopup");
        notification->confirm = notification->confirmPopup->AddComponent<Text>();
        manager->notification = notification;
    });
    EXPECT_FALSE(notification->warningPopup->activeSelf()) << "not while the scene wakes";

    scene->Frame(kFrame);

    EXPECT_TRUE(notification->warningPopup->activeSelf());
    EXPECT_EQ(warning->text, DataManager::kUnreadableSaveKept);
    EXPECT_EQ(manager->backupKey(), "") << "the new store held no save to back up";
    EXPECT_EQ(Stored(), manager->database);
}

}  // namespace
