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

}  // namespace
