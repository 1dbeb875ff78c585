// The game's logic alone, without drawing: one frame of the real "Game" scene on fake providers,
// for a grown world whose every station has a fairy at work: carriers, the lift and the sellers all moving.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "content/Scenes.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/DatabaseJson.h"
#include "economy/GameUtilities.h"
#include "platform/analytics/RecordingAnalyticsProvider.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/fake/FakeBackend.h"
#include "platform/fake/RecordingAudioPlayer.h"
#include "platform/fake/RecordingSystemServices.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "production/TransporterController.h"
#include "production/WaiterController.h"

namespace {

const std::filesystem::path kTuning = std::filesystem::path(QF_SOURCE_DIR) / "assets" / "config" / "configuration.json";
constexpr double kFrame = 1.0 / 60.0;
// Long enough for the scene to load, start and put every fairy to work.
constexpr double kSettleSeconds = 5.0;

// The scenes on fake providers, stepped in fixed frames as the program's loop steps them, with a
// save of `branches` branches, each with an assigned fairy, stored before the scene loads.
class GameWorld {
public:
    explicit GameWorld(int branches) {
        Log::SetLevel("error");
        std::optional<Configuration> tuning = Configuration::Load(kTuning.string(), &error);
        if (!tuning) {
            return;
        }
        configuration = *tuning;
        if (!SeedSave(branches)) {
            return;
        }
        GameServices services;
        services.configuration = &configuration;
        services.store = &store;
        services.analytics = &analytics;
        services.clock = &clock;
        services.random = &random;
        services.audio = &audio;
        services.system = &system;
        services.backend = &backend;
        services.pagesFolder = (std::filesystem::path(QF_SOURCE_DIR) / "assets" / "pages").string();
        RegisterScenes(scenes, services);
        scenes.LoadScene("Game");
        for (long i = std::lround(kSettleSeconds / kFrame); i > 0; --i) {
            Frame();
        }
        Check(branches);
    }

    void Frame() {
        backend.Poll();
        scenes.Frame(kFrame);
        clock.Advance(kFrame);
    }

    // Why the world could not be made as asked; empty when it was.
    std::string error;

private:
    bool SeedSave(int branches) {
        Database database(configuration, GameUtilities::DateTime::Now(clock));
        Restaurant& world = database.restaurant[0];
        for (int floor = 0; floor < branches; ++floor) {
            KitchenData branch;
            branch.floor = floor;
            world.kitchen.push_back(branch);
            ManagerProfile fairy;
            fairy.assign = true;
            fairy.location = Location::Kitchen;
            fairy.kitchenFloor = floor;
            world.profile.push_back(fairy);
        }
        // The lift and the silo run by themselves too, so that fruit moves the whole way.
        for (Location station : {Location::Elevator, Location::Restaurant}) {
            ManagerProfile fairy;
            fairy.assign = true;
            fairy.location = station;
            world.profile.push_back(fairy);
        }
        std::optional<std::string> text = DatabaseJson::ToText(database, &error);
        if (!text) {
            return false;
        }
        store.SetString(configuration.general.dataName, *text);
        return true;
    }

    // The scene is up with the branch views and the fairies of the save.
    void Check(int branches) {
        Scene* scene = scenes.activeScene();
        if (scene == nullptr || scene->name() != "Game") {
            error = "the Game scene did not come up";
            return;
        }
        Node* kitchenContent = scene->FindNode("KitchenContent");
        // The container holds the top of the tree and its base around the branches.
        if (kitchenContent == nullptr || kitchenContent->childCount() != static_cast<std::size_t>(branches) + 2) {
            error = "the tree does not show the saved branches";
            return;
        }
        int working = 0;
        for (Node* piece : kitchenContent->children()) {
            if (piece->name() != "Branch") {
                continue;
            }
            Node* fairy = piece->FindPath("ManagerSlot/Fairy");
            working += fairy != nullptr && fairy->activeInHierarchy() ? 1 : 0;
        }
        if (working != branches) {
            error = "only " + std::to_string(working) + " branches show their fairy";
            return;
        }
        ProductionChain* chain = scene->FindObjectOfType<ProductionChain>();
        int carrying = 0;
        for (KitchenController* branch : chain->kitchenController) {
            for (TransporterController* carrier : branch->transporters()) {
                carrying += carrier->isIdle ? 0 : 1;
            }
        }
        int selling = 0;
        for (WaiterController* seller : chain->restaurant->waiterController) {
            selling += seller->isIdle ? 0 : 1;
        }
        if (carrying < branches || !chain->elevator->transporting || selling == 0) {
            error = "the chain is not moving: " + std::to_string(carrying) + " carriers, " +
                    std::to_string(selling) + " sellers at work";
        }
    }

    Configuration configuration;
    MemoryPreferenceStore store;
    RecordingAnalyticsProvider analytics;
    ManualClock clock;
    Random random{7};
    RecordingAudioPlayer audio;
    RecordingSystemServices system;
    FakeBackend backend;
    SceneManager scenes;
};

// One frame of the playing scene's logic: tasks, tweens and every controller's Update.
void BM_GameSceneFrame(benchmark::State& state) {
    GameWorld world(static_cast<int>(state.range(0)));
    if (!world.error.empty()) {
        state.SkipWithError(world.error.c_str());
        return;
    }
    for (auto _ : state) {
        world.Frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameSceneFrame)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
