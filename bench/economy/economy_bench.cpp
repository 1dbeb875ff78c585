/*
 * Times the pure economy calculations one call at a time: prices, station properties, manager
 * profiles, currency text and offline time. The cases that need tuning each build a Process, whose
 * GameProcess points at one configuration loaded on first use and shared from then on. Inputs are
 * prepared before the timed loop, and results go through DoNotOptimize so that the compiler cannot
 * drop the calls. Currency and time cases need no tuning and call GameUtilities directly.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "economy/Configuration.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "platform/engine/Clock.h"

namespace {

// The shipped tuning, so the figures reflect the levels and tables the game really uses.
const Configuration& ShippedTuning() {
    // The static is initialised once, on the first call, so file reading and parsing happen in the
    // set-up of whichever benchmark comes first. It lives until the program ends, which keeps the
    // pointers held by each Process valid. A failed load aborts, as there would be no tuning to
    // measure.
    static const Configuration configuration = [] {
        std::string error;
        auto loaded = Configuration::Load(std::string(QF_SOURCE_DIR) + "/assets/config/configuration.json", &error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return *loaded;
    }();
    return configuration;
}

struct Process {
    GameProcess process;
    // Only the configuration is wired; a case that draws random numbers must set process.random
    // itself.
    Process() { process.configuration = &ShippedTuning(); }
};

void GetUpgradePrice(benchmark::State& state) {
    Process p;
    int level = static_cast<int>(state.range(0));
    int step = static_cast<int>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.process.GetUpgradePrice(level, step, 20, Location::Kitchen, 12));
    }
}
// Each pair is level, then step: {700, 50} is the one case with a step above 1.
BENCHMARK(GetUpgradePrice)->Args({1, 1})->Args({400, 1})->Args({750, 1})->Args({700, 50});

void GetMaxUpgradeLevel(benchmark::State& state) {
    Process p;
    int level = static_cast<int>(state.range(0));
    // The cash is the price of 30 steps from this same level, so the budget grows with the level
    // and the search has a comparable amount to spend in each case.
    double cash = p.process.GetUpgradePrice(level, 30, 0, Location::Elevator, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.process.GetMaxUpgradeLevel(cash, 0, level, Location::Elevator, 0));
    }
}
BENCHMARK(GetMaxUpgradeLevel)->Arg(1)->Arg(600)->Arg(1100);

void GetKitchenProperties(benchmark::State& state) {
    Process p;
    int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.process.GetKitchenProperties(3.0f, 20, level, 1.0f));
    }
}
BENCHMARK(GetKitchenProperties)->Arg(1)->Arg(500);

void GetElevatorProperties(benchmark::State& state) {
    Process p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.process.GetElevatorProperties(40.0f, 600));
    }
}
BENCHMARK(GetElevatorProperties);

void GetFloorPrice(benchmark::State& state) {
    Process p;
    int floor = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.process.GetFloorPrice(floor));
        // Walks floors 0 to 29 and then starts again at 0, so the figure is an average over
        // floors.
        floor = (floor + 1) % 30;
    }
}
BENCHMARK(GetFloorPrice);

void GetFloorPriceInCrystals(benchmark::State& state) {
    Process p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.process.GetFloorPrice(17, 1.5e9));
    }
}
BENCHMARK(GetFloorPriceInCrystals);

void GetManagerProfile(benchmark::State& state) {
    Process p;
    // The fixed seed gives the same sequence of draws in every run. The process only borrows this
    // object, which must outlive the loop.
    Random random(7);
    p.process.random = &random;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.process.GetManagerProfile(Location::Elevator, 1000.0, state.range(0) != 0));
    }
}
BENCHMARK(GetManagerProfile)->Arg(0)->Arg(1);

void CurrenciesConvert(benchmark::State& state) {
    // Argument 0 stands for a small amount, 999.5, while the others are powers of ten: 4 gives
    // 10000, which reaches Convert as 12345.
    double amount = state.range(0) == 0 ? 999.5 : std::pow(10.0, static_cast<double>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameUtilities::Currencies::Convert(amount * 1.2345));
    }
}
BENCHMARK(CurrenciesConvert)->Arg(0)->Arg(4)->Arg(40)->Arg(89);

void DateTimeOffline(benchmark::State& state) {
    ManualClock clock(1798016666.0, 3600);
    std::string stamp = GameUtilities::DateTime::Now(clock);
    // The stamp was taken before this step, so Offline compares it with a clock standing 5000
    // later. Neither changes in the loop, so each iteration does the same work.
    clock.Advance(5000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameUtilities::DateTime::Offline(stamp, clock));
    }
}
BENCHMARK(DateTimeOffline);

}  // namespace
