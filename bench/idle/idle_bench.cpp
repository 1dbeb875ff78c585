// Runs the game as a player would leave it open: real time, not the fast headless steps, SDL's
// dummy video and audio drivers standing in for a display and a sound card, and reads the CPU
// time the process used against the wall time it ran. QF_BENCH_SECONDS shortens the minute.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double PlaySeconds() {
    const char* seconds = std::getenv("QF_BENCH_SECONDS");
    return seconds != nullptr ? std::atof(seconds) : 60.0;
}

// CPU seconds and wall seconds of one run of the game at that window size; both negative when it failed.
std::pair<double, double> Run(int width, int height, const std::filesystem::path& data) {
    std::vector<std::string> arguments{QF_QUILLFERN,    "--size",    std::to_string(width) + "x" + std::to_string(height),
                                       "--seconds",     std::to_string(PlaySeconds()), "--backend", "off",
                                       "--data-dir",    data.string(), "--log-level", "warning"};
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {-1.0, -1.0};
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    return {cpu, wall};
}

// The still main screen of a new game: only the clouds, the figures' idle loops and the counters.
void StillMainScreen(benchmark::State& state) {
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    std::filesystem::path data = std::filesystem::temp_directory_path() /
                                 ("qf-idle-bench-" + std::to_string(getpid()) + "-" + std::to_string(width));
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        auto [used, took] = Run(width, height, data);
        if (used < 0.0) {
            state.SkipWithError("the game did not run to its end");
            break;
        }
        cpu += used;
        wall += took;
        state.SetIterationTime(took);
    }
    std::filesystem::remove_all(data);
    state.counters["core_share_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["cpu_seconds"] = cpu;
}

BENCHMARK(StillMainScreen)->Args({540, 960})->Args({1080, 1920})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
