/*
 * Spoils the stored save in several ways before the start and checks that the warning popup
 * carries the right notice: one text where the old save could be kept, another where no copy could
 * be written. A readable save must start without the popup.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "hub/DataManager.h"
#include "platform/engine/Text.h"

namespace {

TEST(UnreadableSaveTest, ThePlayerIsToldAtStartWhatBecameOfTheSave) {
    struct Case {
        const char* name;
        std::function<void(MemoryPreferenceStore& store, const std::string& key)> spoil;
        const char* notice;
    } cases[] = {
        {"torn text", [](MemoryPreferenceStore& store, const std::string& key) { store.SetString(key, "{\"cash\":"); },
         DataManager::kUnreadableSaveKept},
        {"raw bytes",
         [](MemoryPreferenceStore& store, const std::string& key) {
             // The length is given because the text begins with a zero byte, at which a plain C
             // string would end.
             store.SetStored(key, {StoredValue::kText, StoredValue::Blob{std::string("\0\x9f{", 3)}});
         },
         DataManager::kUnreadableSaveKept},
        {"store file set aside",
         [](MemoryPreferenceStore& store, const std::string&) {
             store.damagedFileKeptAs = "/data/preferences.sqlite.damaged-20261223-100426";
         },
         DataManager::kUnreadableSaveKept},
        {"no room for a copy",
         [](MemoryPreferenceStore& store, const std::string& key) {
             store.SetString(key, "garbage");
             // Set after the garbage is stored, since that is itself a write.
             store.failWrites = true;
         },
         DataManager::kUnreadableSaveLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game;
        // The save's key comes from the game's own configuration, and the spoiling has to precede
        // the start that reads it.
        c.spoil(game.store, game.configuration.general.dataName);

        game.StartGame();

        EXPECT_TRUE(game.Shows("WarningPopup"));
        EXPECT_EQ(game.TextOf("WarningPopup/Warning").text, c.notice);
        game.store.failWrites = false;
    }
}

TEST(UnreadableSaveTest, AReadableSaveStartsWithoutAWarning) {
    GameHarness game;
    game.SeedSave([](Database& database) { database.cash = 1234.0; });

    game.StartGame();

    EXPECT_FALSE(game.Shows("WarningPopup"));
}

}  // namespace
