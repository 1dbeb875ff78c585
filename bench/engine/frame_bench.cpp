#include <algorithm>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "platform/engine/Controller.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/TweenManager.h"

namespace {

// A walker: one task that keeps waiting, and an Update that does a little work.
class Walker : public Controller {
public:
    float distance = 0.0f;
    void Awake() override { StartTask(Walk()); }
    void Update(double deltaTime) override { distance += static_cast<float>(deltaTime); }

private:
    Task Walk() {
        for (;;) {
            co_await Wait(0.25);
            co_await NextFrame();
        }
    }
};

// One frame of a scene of branches, each with three walkers and an endless yoyo tween.
void BM_SceneFrame(benchmark::State& state) {
    Scene scene("Bench");
    for (int b = 0; b < state.range(0); ++b) {
        Node* branch = scene.CreateNode("Branch");
        for (int w = 0; w < 3; ++w) {
            branch->AddChild("Walker")->AddComponent<Walker>();
        }
        scene.tweens().Scale(*branch, 1.1f, 0.5).SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        scene.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_SceneFrame)->Arg(10)->Arg(100)->Arg(1000);

// A skill's countdown of an hour: one Wait(1.0) after another, or one chain of them.
class Countdown : public Controller {
public:
    explicit Countdown(bool chained) : chained(chained) {}
    bool chained = false;
    int left = 1000000;
    void Awake() override { StartTask(chained ? Chain() : Row()); }

private:
    bool Tick() {
        --left;
        return true;
    }
    Task Row() {
        while (left > 0) {
            co_await Wait(1.0);
            Tick();
        }
    }
    Task Chain() {
        auto tick = [this] { return Tick(); };
        co_await WaitTicks(static_cast<std::uint64_t>(left), 1.0, tick);
    }
};

// A minute of play of 32 countdowns at different phases, passing over the frames the scene's
// outlook calls idle: argument 0 counts down with rows of waits, 1 with chains.
void BM_CountdownsPassedOver(benchmark::State& state) {
    constexpr double kFrame = 1.0 / 60.0;
    Scene scene("Bench");
    for (int i = 0; i < 32; ++i) {
        scene.CreateNode("Countdown")->AddComponent<Countdown>(state.range(0) == 1);
        scene.Frame(kFrame);
    }
    std::int64_t run = 0;
    for (auto _ : state) {
        for (std::uint64_t left = 3600; left > 0;) {
            const std::uint64_t idle = std::min(scene.Look(kFrame).idleFrames, left);
            if (idle > 0) {
                scene.Skip(idle, kFrame);
                left -= idle;
            } else {
                scene.Frame(kFrame);
                ++run;
                --left;
            }
        }
    }
    state.counters["frames run"] = benchmark::Counter(static_cast<double>(run), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 3600);
}
BENCHMARK(BM_CountdownsPassedOver)->Arg(0)->Arg(1);

}  // namespace
