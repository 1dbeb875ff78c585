#pragma once

#include <string>

#include "economy/Database.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Clock;
struct Configuration;
class Notification;
class PreferenceStore;
struct StoredValue;

// The save manager: holds the one Database the whole game edits in place, loads it before anything
// else of the playing scene starts, and saves it when the app pauses or quits and every 30 seconds
// of play, so a crash loses at most that much.
class DataManager : public Singleton<DataManager> {
public:
    // Play time between two saves while the game runs.
    static constexpr double kAutosaveSeconds = 30.0;
    // What the player is told at start when the saved game could not be read.
    static constexpr const char* kUnreadableSaveKept = "Your saved game could not be read; a copy was kept";
    static constexpr const char* kUnreadableSaveLeft =
        "Your saved game could not be read; it is left as it was and this game is not saved";

    Database database;
    const Configuration* configuration = nullptr;   // wired by the scene builder
    PreferenceStore* store = nullptr;
    const Clock* clock = nullptr;
    Notification* notification = nullptr;          // wired by the scene builder; optional

    // Loads, then starts the timed saves.
    void Awake() override;
    // Tells the player, once the scene's messages can show, that the save could not be read.
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Reads the save under general.dataName, or starts and stores a new game when there is none. A
    // save that cannot be read (whatever the store holds under that key) is never lost: it is kept
    // byte for byte under a backup key with the time, the reason is logged, and a new game starts.
    void LoadDatabase();
    // Stamps the current world with the local time and stores the whole record; false, with the
    // reason logged and the stored save untouched, when it could not be stored.
    bool SaveDatabase();

    // The key a save that could not be read was kept under this session; empty when none was.
    const std::string& backupKey() const { return backupKey_; }
    // What the player is told at start about a save that could not be read; empty when the save was read.
    const std::string& unreadableSaveNotice() const { return notice_; }

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task Autosave();
    // Stores a new game and takes it up in its stored-and-read form.
    void StartNewGame();
    // Keeps the unreadable value as it is under a key of its own; false when the store refused it.
    bool KeepUnreadableSave(const StoredValue& value);

    bool loaded_ = false;
    // Set when an unreadable save could not be backed up: the session then never overwrites it.
    bool protectStoredSave_ = false;
    std::string backupKey_;
    std::string notice_;
};
