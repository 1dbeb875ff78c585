#include "Simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "HeadlessGame.h"
#include "Player.h"
#include "economy/Database.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "platform/engine/Log.h"
#include "rewards/BoostManager.h"

namespace {

// The preference entry of the player's own trees, fractions included.
constexpr const char* kTreeCountKey = "TreeCount";
constexpr double kTreeCoinsPerTree = 100.0;
// The stretch of play the longest wait is looked for in.
constexpr double kFirstHour = 3600.0;
// Frames between two progress reports.
constexpr int kProgressFrames = 6000;

// Watches the game frame by frame: the rows, the milestones and the fruit earned.
class Recorder {
public:
    Recorder(HeadlessGame& game, const SimulationSettings& settings, SimulationResult& result)
        : game(game), settings(settings), result(result) {}

    void Begin() {
        lastFruit = Hub().database->cash;
        lastSpent = game.spent();
        Sample();
    }

    // After every frame the scenes ran.
    void Frame() {
        Observe();
        if (game.elapsed() + 1e-9 >= nextSample) {
            Sample();
        }
        if (settings.progress && ++frames % kProgressFrames == 0) {
            settings.progress(std::min(1.0, game.elapsed() / settings.seconds));
        }
    }

    // The clock's time, since the first frame, of the next row.
    double nextRow() const { return nextSample; }

    // A row now, whatever the schedule: before leaving and after coming back.
    void Sample() {
        GameManager& hub = Hub();
        ::Sample row;
        row.time = game.elapsed();
        row.fruit = hub.database->cash;
        const double earned = row.fruit - lastFruit + (game.spent() - lastSpent);
        const double span = row.time - lastTime;
        row.income = span > 0.0 ? std::max(0.0, earned) / span : 0.0;
        row.branches = hub.BranchCount();
        row.fairies = static_cast<int>(hub.World().profile.size());
        row.crystals = hub.GetDiamond();
        row.treeCoins = static_cast<double>(game.preferences().GetFloat(kTreeCountKey, 0.0f)) * kTreeCoinsPerTree;
        BoostManager* boosts = BoostManager::TryInstance();
        row.boost = boosts != nullptr ? boosts->totalEffective : 1;
        if (!result.samples.empty() && result.samples.back().time == row.time) {
            // No time passed since that row: what changed is a press's, the income stays.
            row.income = result.samples.back().income;
            result.samples.back() = row;
        } else {
            result.samples.push_back(row);
            earlierFruit = lastFruit;
            earlierSpent = lastSpent;
            earlierTime = lastTime;
        }
        lastFruit = row.fruit;
        lastSpent = game.spent();
        lastTime = row.time;
        if (settings.keepSaves) {
            KeepSave();
        }
        while (nextSample <= row.time + 1e-9) {
            nextSample += settings.sampleEvery;
        }
    }

    // The run's last row. Fruit arrives in lumps, a sale at a time, so the income of the moment or
    // two a last decision overran the end by is mostly nothing: a row that short counts its
    // income from the row before it.
    void SampleEnd() {
        const double since = game.elapsed() - lastTime;
        if (since > 0.0 && since < settings.sampleEvery / 2.0 && result.samples.size() >= 2) {
            lastFruit = earlierFruit;
            lastSpent = earlierSpent;
            lastTime = earlierTime;
        }
        Sample();
    }

    // Called at each decision in the first hour: is anything on sale affordable?
    void LookForWaiting(Player& player) {
        const double now = game.elapsed();
        if (now > kFirstHour) {
            return;
        }
        bool affordable = false;
        for (const Purchase& purchase : player.OnSale()) {
            affordable = affordable || purchase.price <= player.cash();
        }
        if (affordable) {
            waitingSince = -1.0;
            return;
        }
        if (waitingSince < 0.0) {
            waitingSince = now;
        }
        if (now - waitingSince > result.longestWaitFirstHour) {
            result.longestWaitFirstHour = now - waitingSince;
            result.longestWaitFrom = waitingSince;
        }
    }

    // The saved game as the store holds it, when it changed since the last one kept.
    void KeepSave() {
        std::string saved = game.preferences().GetString(settings.tuning.general.dataName);
        if (result.saves.empty() || result.saves.back() != saved) {
            result.saves.push_back(std::move(saved));
        }
    }

private:
    static GameManager& Hub() { return GameManager::Instance(); }

    void Mark(const std::string& name) { result.milestones.push_back({name, game.elapsed()}); }

    void Observe() {
        GameManager& hub = Hub();
        Restaurant& world = hub.World();
        if (!fairySeen && !world.profile.empty()) {
            fairySeen = true;
            Mark("first fairy");
        }
        for (const int count = hub.BranchCount(); branchesSeen < count;) {
            Mark("branch " + std::to_string(++branchesSeen));
        }
        if (world.barrier.state != barrierState) {
            if (world.barrier.state == BarrierState::Unlocked) {
                Mark("clouds " + std::to_string(++cloudsPassed) + " cleared");
            }
            barrierState = world.barrier.state;
        }
        if (!treeSeen && game.preferences().GetFloat(kTreeCountKey, 0.0f) >= 1.0f) {
            treeSeen = true;
            Mark("first whole tree");
        }
    }

    HeadlessGame& game;
    const SimulationSettings& settings;
    SimulationResult& result;
    double nextSample = 0.0;
    double lastFruit = 0.0;
    double lastSpent = 0.0;
    double lastTime = 0.0;
    // The same at the row before the last.
    double earlierFruit = 0.0;
    double earlierSpent = 0.0;
    double earlierTime = 0.0;
    double waitingSince = -1.0;
    long frames = 0;
    bool fairySeen = false;
    bool treeSeen = false;
    int branchesSeen = 0;
    int cloudsPassed = 0;
    BarrierState barrierState = BarrierState::Locked;
};

}  // namespace

double SimulationResult::TimeOf(const std::string& name) const {
    for (const Milestone& milestone : milestones) {
        if (milestone.name == name) {
            return milestone.time;
        }
    }
    return -1.0;
}

SimulationResult Simulate(const SimulationSettings& settings) {
    const auto machineStart = std::chrono::steady_clock::now();
    SimulationResult result;
    std::string error;
    std::unique_ptr<Policy> policy = MakePolicy(settings.policy, settings.player, &error);
    if (!policy) {
        result.error = error;
        return result;
    }
    if (!(settings.seconds > 0.0) || !(settings.sampleEvery > 0.0) || !(settings.player.think > 0.0) ||
        settings.player.play < 0.0 || settings.player.away < 0.0) {
        result.error = "the run, the rows, the thinking and the sessions need lengths above zero";
        return result;
    }
    HeadlessGame game(settings.tuning, settings.seed, settings.pagesFolder);
    if (!game.Launch()) {
        result.error = "the playing scene did not start within a minute of play";
        return result;
    }
    for (const std::string& command : settings.setup) {
        if (std::string problem = game.Developer(command); !problem.empty()) {
            result.error = "dev " + command + ": " + problem;
            return result;
        }
    }
    Player player(game);
    Recorder recorder(game, settings, result);
    recorder.Begin();
    game.afterFrame = [&recorder] { recorder.Frame(); };
    game.nextLook = [&recorder] { return recorder.nextRow(); };
    game.everyFrame = settings.everyFrame;

    const bool sessions = settings.player.away > 0.0 && settings.player.play > 0.0;
    double sessionStart = game.elapsed();
    // With the rows' tolerance: a clock a rounding short of the end has reached it.
    while (game.elapsed() + 1e-9 < settings.seconds) {
        if (sessions && game.elapsed() - sessionStart >= settings.player.play) {
            player.CloseWhatIsOpen();
            recorder.Sample();
            const double away = std::min(settings.player.away, settings.seconds - game.elapsed());
            if (settings.frameByFrame) {
                game.AwayFrameByFrame(away);
            } else {
                game.Away(away);
            }
            recorder.Sample();
            sessionStart = game.elapsed();
            continue;
        }
        policy->Decide(player);
        recorder.LookForWaiting(player);
        game.Run(std::max(HeadlessGame::kFrame, std::min(settings.player.think, settings.seconds - game.elapsed())));
    }
    recorder.SampleEnd();
    if (settings.keepSaves) {
        // A save at a moment of the game's own choosing, whatever its countdowns are doing.
        if (DataManager* data = DataManager::TryInstance()) {
            data->SaveDatabase();
        }
        recorder.KeepSave();
    }
    game.afterFrame = nullptr;
    game.nextLook = nullptr;
    result.framesRun = game.framesRun();
    result.framesPassed = game.framesPassed();
    result.script = game.script();
    result.playSeconds = game.playTime();
    result.missedPresses = player.missed;
    result.firstMisses = player.missedPresses;
    result.machineSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - machineStart).count();
    if (settings.progress) {
        settings.progress(1.0);
    }
    return result;
}
