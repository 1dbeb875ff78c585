#pragma once

#include <cstdint>
#include <optional>
#include <string>

class AdNetwork;
class AudioPlayer;
class Backend;
class Clock;
class LocalNotifications;
class PreferenceStore;
class Random;
class SystemServices;
class AnalyticsProvider;
struct Configuration;

// The platform providers the scenes are built on. The host owns them, keeps them alive as long as
// the SceneManager the scenes are registered with, and calls backend->Poll() once per frame.
// A null provider is allowed only where noted.
struct GameServices {
    const Configuration* configuration = nullptr;
    PreferenceStore* store = nullptr;
    AnalyticsProvider* analytics = nullptr;
    const Clock* clock = nullptr;
    // Draws of new managers; null lets the formula service seed its own.
    Random* random = nullptr;
    // The run's --seed, when one was given: the sources kept apart from the shared draws (the
    // toucans') start from it too, so that a seeded run repeats whole.
    std::optional<std::uint64_t> seed;
    AudioPlayer* audio = nullptr;
    SystemServices* system = nullptr;
    // Null plays as a device that never has a network.
    Backend* backend = nullptr;
    // The operator chose to play with no backend ("off"): its failures are expected, not faults.
    bool backendOff = false;
    // The rewarded videos; null plays as a network that never has a video ready.
    AdNetwork* ads = nullptr;
    // Notifications booked ahead (the free spin's reminders); null books none.
    LocalNotifications* notifications = nullptr;
    // The address of the quillfern-server the game plays against, whose pages (privacy, terms,
    // about, partner) the game opens; empty with none (embedded or off).
    std::string pagesAddress;
    // The folder of the pages' text shipped with the game, shown when there is no server.
    std::string pagesFolder;
};
