#pragma once

#include <string>

#include "platform/backend/Pending.h"
#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "shell/RemoteConfig.h"

class Backend;
class PreferenceStore;

// Fetches the server-side parameters once per run, once the backend is ready, and keeps each
// non-empty text under its local key, where RemoteConfigValues reads it: a value fetched in one
// run is in force from the first frame of the next.
class RemoteConfigController : public Singleton<RemoteConfigController> {
public:
    // Analytics events that group players by variant, reported after each successful fetch.
    static constexpr const char* kCrystalsFairyEvent = "Exp_Crystals_Fairy";
    static constexpr const char* kFruitsFairyEvent = "Exp_Fruits_Fairy";
    static constexpr const char* kSustainableGoalsIconEvent = "Test_Icon_SustainableGoals";
    static constexpr const char* kPartnerIconEvent = "Test_Icon_Onetreeplanted";
    static constexpr const char* kFreeSpinOnEvent = "Test_FreeSpin_on";
    static constexpr const char* kFreeSpinOffEvent = "Test_FreeSpin_off";
    // The FairyButton value that prices fairies in honey crystals.
    static constexpr const char* kCrystals = "Crystals";
    // The LOGO value that shows the first trust logo.
    static constexpr const char* kSustainableGoals = "SustainableGoals";

    // Wired by the scene builder; without a backend nothing is fetched, without a store nothing kept.
    Backend* backend = nullptr;
    PreferenceStore* store = nullptr;
    // The branch milestones' tree rewards as JSON text, fetched in this run; empty until then.
    std::string branchMilestoneData;
    // Raised after a fetch stored its values, for screens that want them before their next start.
    Event<> onFetched;

    void Awake() override;
    // Fetches once the backend is ready.
    void Start() override;

    // The parameters as they are in force now: fetched in this or an earlier run, else the defaults.
    RemoteConfigValues values() const { return RemoteConfigValues(store); }

    // Asks the service for every parameter, never from a cache, and copies them when it answers.
    void FetchDataAsync();
    // Activates and copies the fetched values when the fetch succeeded; else keeps the stored ones.
    void FetchComplete(const PendingStatus& request);
    // Stores every non-empty fetched text under its local key and reports the variants.
    void FetchRemoteConfigData();

private:
    Task Fetch();
    // Stores the fetched text of parameter unless it is empty; returns the fetched text.
    std::string Keep(const RemoteConfigValues::Parameter& parameter);
    void Report(const char* eventName);

    bool kept = false;
    bool fetchStarted = false;
    Event<>::Token readyToken;
};
