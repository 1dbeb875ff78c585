#pragma once

#include <string>

#include "economy/Database.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Clock;
struct Configuration;
class PreferenceStore;

// The save manager: holds the one Database the whole game edits in place, loads it before anything
// else of the playing scene starts, and saves it when the app pauses or quits and every 30 seconds
// of play, so a crash loses at most that much.
class DataManager : public Singleton<DataManager> {
public:
    // Play time between two saves while the game runs.
    static constexpr double kAutosaveSeconds = 30.0;

    Database database;
    const Configuration* configuration = nullptr;   // wired by the scene builder
    PreferenceStore* store = nullptr;
    const Clock* clock = nullptr;

    // Loads, then starts the timed saves.
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Reads the save under general.dataName, or starts and stores a new game when there is none. A
    // save that cannot be read is never lost: it is kept under a backup key with the time, the reason
    // is logged, and a new game starts.
    void LoadDatabase();
    // Stamps the current world with the local time and stores the whole record; false, with the
    // reason logged and the stored save untouched, when it could not be stored.
    bool SaveDatabase();

    // The key a save that could not be read was kept under this session; empty when none was.
    const std::string& backupKey() const { return backupKey_; }

private:
    Task Autosave();
    // Stores a new game and takes it up in its stored-and-read form.
    void StartNewGame();
    // Keeps the unreadable text under a key of its own; false when the store refused it.
    bool KeepUnreadableSave(const std::string& text);

    bool loaded_ = false;
    // Set when an unreadable save could not be backed up: the session then never overwrites it.
    bool protectStoredSave_ = false;
    std::string backupKey_;
};
