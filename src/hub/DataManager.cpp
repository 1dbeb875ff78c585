/*
 * Takes the saved record from the store, falls back to a new game when it is absent or unreadable,
 * and writes it back on pause, on quit and on a timer. Awake loads first and starts the timer only
 * when a game was taken up; Start then shows the notice the load left. loaded_ gates each save,
 * and protectStoredSave_ blocks writes to the save key when an old save could be neither read nor
 * copied.
 */
#include "hub/DataManager.h"

#include "economy/Configuration.h"
#include "economy/DatabaseJson.h"
#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "shell/Notification.h"

namespace {

// The value under the save key as the text of a save; nullptr when it is something else.
const std::string* SaveText(const StoredValue& stored) {
    // The recorded type and the held value must both be text; a text recorded under another type
    // is refused and goes through NotATextReason.
    return stored.type == StoredValue::kText ? std::get_if<std::string>(&stored.value) : nullptr;
}

// Why a value that is not a text cannot be a save.
std::string NotATextReason(const StoredValue& stored) {
    if (const auto* blob = std::get_if<StoredValue::Blob>(&stored.value)) {
        return "it holds " + std::to_string(blob->bytes.size()) + " bytes of raw data, not a text";
    }
    if (const auto* integer = std::get_if<std::int64_t>(&stored.value)) {
        return "it holds the integer " + std::to_string(*integer) + ", not a text";
    }
    if (std::holds_alternative<double>(stored.value)) {
        return "it holds a number, not a text";
    }
    return "it holds a text recorded as type " + std::to_string(stored.type);
}

}  // namespace

void DataManager::Awake() {
    LoadDatabase();
    if (loaded_) {
        StartTask(Autosave());
    }
}

void DataManager::Start() {
    if (!notice_.empty() && notification != nullptr) {
        notification->Warning(notice_);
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
    // Set before the key is looked up, because the path for an absent key starts a new game and
    // returns without setting a notice of its own.
    if (!store->DamagedFileKeptAs().empty()) {
        // The store already said where; the player hears it once the scene starts.
        notice_ = kUnreadableSaveKept;
    }
    std::optional<StoredValue> stored = store->GetStored(key);
    if (!stored) {
        StartNewGame();
        return;
    }
    std::string error;
    const std::string* text = SaveText(*stored);
    if (text == nullptr) {
        error = NotATextReason(*stored);
    } else if (std::optional<Database> saved = DatabaseJson::FromText(*text, &error)) {
        database = std::move(*saved);
        loaded_ = true;
        return;
    }
    if (KeepUnreadableSave(*stored)) {
        notice_ = kUnreadableSaveKept;
        Log::Get().error("The saved game under {0} cannot be read ({1}); it is kept under {2} and a new game starts",
                         key, error, backupKey_);
    } else {
        notice_ = kUnreadableSaveLeft;
        // Must be set before StartNewGame runs below, which would otherwise write the new game
        // over the only copy of the old save.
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
    // The stamp goes in before the record becomes text, so the stored save carries it. With a
    // target outside the list the stamp is skipped, but the rest is still written.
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

// The new game is turned into text and read back, and the read form is the one played, so this
// session starts from the same values a later load would give.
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
    // The flag is tested first, so a protected save is not touched. A refused write does not stop
    // play: loaded_ becomes true and SaveDatabase tries again.
    if (!protectStoredSave_ && !store->SetString(key, *text)) {
        Log::Get().error("The new game could not be stored under {0}; the next save tries again", key);
    }
    database = std::move(*stored);
    loaded_ = true;
}

// The key is the data name, ".backup." and the local time. If that key is taken, "-2", then "-3"
// and so on is added until a free one is found, so an earlier backup is not overwritten.
bool DataManager::KeepUnreadableSave(const StoredValue& value) {
    std::string base = configuration->general.dataName + ".backup." + GameUtilities::DateTime::Now(*clock);
    std::string candidate = base;
    for (int n = 2; store->HasKey(candidate); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    if (!store->SetStored(candidate, value)) {
        return false;
    }
    // Set only after the store accepted the value, so backupKey never names a copy that was
    // refused.
    backupKey_ = candidate;
    return true;
}

void DataManager::RequiredFields(Wiring& wiring) const {
    wiring.Need("configuration", configuration).Need("store", store).Need("clock", clock);
}
