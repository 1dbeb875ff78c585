#include "hub/DataManager.h"

#include "economy/Configuration.h"
#include "economy/DatabaseJson.h"
#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"

void DataManager::Awake() {
    LoadDatabase();
    if (loaded_) {
        StartTask(Autosave());
    }
}

void DataManager::OnApplicationPause(bool paused) {
    if (paused) {
        SaveDatabase();
    }
}

void DataManager::OnApplicationQuit() { SaveDatabase(); }

Task DataManager::Autosave() {
    while (true) {
        co_await Wait(kAutosaveSeconds);
        SaveDatabase();
    }
}

void DataManager::LoadDatabase() {
    if (configuration == nullptr || store == nullptr || clock == nullptr) {
        Log::Get().error("DataManager cannot load: its configuration, store or clock is not wired");
        return;
    }
    const std::string& key = configuration->general.dataName;
    if (!store->HasKey(key)) {
        StartNewGame();
        return;
    }
    std::string text = store->GetString(key);
    std::string error;
    if (std::optional<Database> saved = DatabaseJson::FromText(text, &error)) {
        database = std::move(*saved);
        loaded_ = true;
        return;
    }
    if (KeepUnreadableSave(text)) {
        Log::Get().error("The saved game under {0} cannot be read ({1}); it is kept under {2} and a new game starts",
                         key, error, backupKey_);
    } else {
        protectStoredSave_ = true;
        Log::Get().error("The saved game under {0} cannot be read ({1}) nor backed up; a new game starts and "
                         "this session will not overwrite the old save",
                         key, error);
    }
    StartNewGame();
}

bool DataManager::SaveDatabase() {
    if (!loaded_) {
        return false;
    }
    const std::string& key = configuration->general.dataName;
    if (protectStoredSave_) {
        Log::Get().warn("The game is not saved: the unreadable save under {0} is kept in place", key);
        return false;
    }
    if (database.targetRestaurant >= 0 &&
        static_cast<std::size_t>(database.targetRestaurant) < database.restaurant.size()) {
        database.restaurant[static_cast<std::size_t>(database.targetRestaurant)].dateTime =
            GameUtilities::DateTime::Now(*clock);
    }
    std::string error;
    std::optional<std::string> text = DatabaseJson::ToText(database, &error);
    if (!text) {
        Log::Get().error("The game is not saved, the last save stays: {0}", error);
        return false;
    }
    if (!store->SetString(key, *text)) {
        Log::Get().error("The game is not saved: the store refused {0}", key);
        return false;
    }
    return true;
}

void DataManager::StartNewGame() {
    const std::string& key = configuration->general.dataName;
    Database fresh(*configuration, GameUtilities::DateTime::Now(*clock));
    std::string error;
    std::optional<std::string> text = DatabaseJson::ToText(fresh, &error);
    std::optional<Database> stored = text ? DatabaseJson::FromText(*text, &error) : std::nullopt;
    if (!stored) {
        Log::Get().error("A new game cannot be stored ({0}); it is played without being saved", error);
        database = std::move(fresh);
        loaded_ = true;
        return;
    }
    if (!protectStoredSave_ && !store->SetString(key, *text)) {
        Log::Get().error("The new game could not be stored under {0}; the next save tries again", key);
    }
    database = std::move(*stored);
    loaded_ = true;
}

bool DataManager::KeepUnreadableSave(const std::string& text) {
    std::string base = configuration->general.dataName + ".backup." + GameUtilities::DateTime::Now(*clock);
    std::string candidate = base;
    for (int n = 2; store->HasKey(candidate); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    if (!store->SetString(candidate, text)) {
        return false;
    }
    backupKey_ = candidate;
    return true;
}
