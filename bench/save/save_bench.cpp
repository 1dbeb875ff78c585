// Save plus load of a large world: 100 branches, 300 fairies and 50 boost items, as JSON text alone
// and through DataManager onto the in-memory and the SQLite preference stores.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "economy/Configuration.h"
#include "hub/DataManager.h"
#include "economy/DatabaseJson.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

// Sets only the fields named here and leaves the rest at their defaults, so these cases do not
// depend on the shipped tuning file.
Configuration BenchConfiguration() {
    Configuration configuration;
    configuration.general.dataName = "quillfern-save";
    configuration.general.startCash = 250.0;
    configuration.kitchen.barrierStep = 5;
    return configuration;
}

// A late-game world: every amount far past 1e15 and every list full.
void FillLargeWorld(Database& database) {
    database.cash = 7.3e41;
    database.diamond = 123456;
    for (int i = 0; i < 50; ++i) {
        // The remainders vary the entries: i = 5 gives {1800, 8, 15}. The first value cycles
        // through 900 to 3600 and the second through 2, 4 and 8.
        database.item.push_back({900 * (i % 4 + 1), 2 << (i % 3), i * 3});
    }
    for (int step = 1; step <= 6; ++step) {
        database.tutorialCompleted.push_back(step);
    }
    // Needs a database that already has its first restaurant; the lists are appended to, so
    // filling the same database twice would double them.
    Restaurant& world = database.restaurant[0];
    world.idleCash = 3.1415926535e38;
    world.boost.boosts = {{3600, 2, 1200}, {1800, 4, 1800}, {900, 10, 300}};
    world.elevator = {1450, 9.87654321e35};
    world.restaurant.level = 1700;
    for (int floor = 0; floor < 100; ++floor) {
        // Dividing by 7 gives most floors an amount with no short decimal form, unlike a round
        // figure.
        world.kitchen.push_back({400 + floor, floor, 1.2345678901234e30 * (floor + 1) / 7});
    }
    for (int i = 0; i < 300; ++i) {
        ManagerProfile profile;
        // The first 102 fairies are assigned and the other 198 are not.
        profile.assign = i < 102;
        profile.price = 4.56789e25 * (i + 1) / 3;
        profile.kitchenFloor = i % 100;
        // Evaluated from left to right, so the value stays within 0 to 599: i = 60 gives 660 % 600
        // = 60.
        profile.remainingTime = i * 11 % 600;
        profile.lastActive = "2026-12-23T10:04:26+01:00";
        // The remainders keep each cast within a small range and mix the kinds: i = 7 gives
        // location 1, skill 1, state 1 and experience 3.
        profile.location = static_cast<Location>(i % 3);
        profile.skill = static_cast<ManagerSkill>(i % 6);
        profile.state = static_cast<ManagerState>(i % 3);
        profile.experience = static_cast<Experience>(i % 4);
        world.profile.push_back(profile);
    }
    world.kitchenRecruitment = 200;
    world.elevatorRecruitment = 50;
    world.restaurantRecruitment = 50;
}

Database LargeWorld(const Configuration& configuration) {
    // A fixed time, not the current one, keeps the starting world the same from run to run.
    Database database(configuration, "2026-12-23T10:04:26+01:00");
    FillLargeWorld(database);
    return database;
}

void BM_JsonSave(benchmark::State& state) {
    Database database = LargeWorld(BenchConfiguration());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::string> text = DatabaseJson::ToText(database, nullptr);
        // The database does not change in the loop, so the size of the last text speaks for all of
        // them.
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JsonSave)->Unit(benchmark::kMicrosecond);

void BM_JsonLoad(benchmark::State& state) {
    // The text is made once, outside the loop, so only reading it back is timed.
    std::string text = *DatabaseJson::ToText(LargeWorld(BenchConfiguration()), nullptr);
    for (auto _ : state) {
        std::optional<Database> database = DatabaseJson::FromText(text, nullptr);
        benchmark::DoNotOptimize(database);
    }
}
BENCHMARK(BM_JsonLoad)->Unit(benchmark::kMicrosecond);

// A playing scene holding a wired DataManager over the given store.
class Game {
public:
    // The manager keeps a pointer to the store, so the caller's store must outlive this object or
    // be replaced in manager->store. The world is filled after Build, on top of whatever the
    // manager's database holds by then.
    Game(PreferenceStore& store) : scene("Game") {
        Scene::SetCurrent(&scene);
        scene.Build([&](Scene& built) {
            manager = built.CreateNode("DataManager")->AddComponent<DataManager>();
            manager->configuration = &configuration;
            manager->store = &store;
            manager->clock = &clock;
        });
        FillLargeWorld(manager->database);
    }

    // The manager points at configuration and clock. Members are destroyed in reverse order, so
    // declaring both before scene keeps them alive until the scene and its manager are gone.
    Configuration configuration = BenchConfiguration();
    ManualClock clock;
    Scene scene;
    DataManager* manager = nullptr;
};

// A fresh folder for the store's file, removed at the end.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillfern-bench.XXXXXX").string();
        // mkdtemp writes the final name into pattern, which is why the string is copied to path
        // only after the call.
        path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~BenchFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Play between two saves: the clock moves and every amount changes, as it does in a real session.
// (An unchanged text would let the store skip rewriting its pages.)
void Play(Game& game) {
    game.clock.Advance(30);
    Database& database = game.manager->database;
    // Growth of 0.01 percent a round changes the digits without running away: from 7.3e41 it would
    // take about six million rounds to pass the largest double.
    database.cash *= 1.0001;
    for (KitchenData& kitchen : database.restaurant[0].kitchen) {
        kitchen.cash *= 1.0001;
    }
}

// Play is inside the timed loop, so its small cost is part of the figure. Each load reads back the
// save made just before it, and the next round plays on from there.
void SaveAndLoad(benchmark::State& state, PreferenceStore& store) {
    Game game(store);
    for (auto _ : state) {
        Play(game);
        game.manager->SaveDatabase();
        game.manager->LoadDatabase();
    }
}

void BM_DataManagerSaveLoadMemory(benchmark::State& state) {
    MemoryPreferenceStore store;
    SaveAndLoad(state, store);
}
BENCHMARK(BM_DataManagerSaveLoadMemory)->Unit(benchmark::kMicrosecond);

void BM_DataManagerSaveLoadSqlite(benchmark::State& state) {
    // Declared before the store, so it is destroyed after it: the store lets go of its file before
    // the folder is removed.
    BenchFolder folder;
    auto store = SqlitePreferenceStore::Open(folder.path / SqlitePreferenceStore::kFileName, nullptr);
    SaveAndLoad(state, *store);
}
BENCHMARK(BM_DataManagerSaveLoadSqlite)->Unit(benchmark::kMicrosecond);

// A save, then a restart: the file is opened and read again before the load.
void BM_DataManagerSaveReopenLoadSqlite(benchmark::State& state) {
    BenchFolder folder;
    std::filesystem::path file = folder.path / SqlitePreferenceStore::kFileName;
    auto store = SqlitePreferenceStore::Open(file, nullptr);
    // Built once, outside the loop: the restart being timed covers the store, not the scene or the
    // manager.
    Game game(*store);
    for (auto _ : state) {
        Play(game);
        game.manager->SaveDatabase();
        // The new store is opened first, and the assignment then destroys the old one. From here
        // until the next line manager->store points at the destroyed store, so nothing may use the
        // manager in between.
        store = SqlitePreferenceStore::Open(file, nullptr);
        game.manager->store = store.get();
        game.manager->LoadDatabase();
    }
}
BENCHMARK(BM_DataManagerSaveReopenLoadSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace
