// Runs the game as a player would leave it open: real time, not the fast headless steps, SDL's
// dummy video and audio drivers standing in for a display and a sound card, and reads the CPU
// time the process used against the wall time it ran, over the whole run and over the part after
// the start-up (the first QF_BENCH_WARMUP seconds, 12 unless set: scenes loading, art rasterised,
// music synthesised). QF_BENCH_SECONDS shortens the minute; QF_BENCH_GAME names another build of
// the game to measure, to compare two; QF_BENCH_SHOTS names a folder where each case leaves a
// screenshot of its last frame, to see what was measured. A session whose script step found
// nothing to act on measured another screen and fails. QF_BENCH_VIDEO names another of SDL's
// video drivers: "offscreen" lets the game choose its renderer as it does with a display (an
// OpenGL one where a graphics driver that does not draw on the processor has one);
// SDL_RENDER_DRIVER=opengl forces it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double Setting(const char* name, double otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atof(value) : otherwise;
}

double PlaySeconds() { return Setting("QF_BENCH_SECONDS", 60.0); }
double WarmUpSeconds() { return Setting("QF_BENCH_WARMUP", 12.0); }

std::string Game() {
    const char* game = std::getenv("QF_BENCH_GAME");
    return game != nullptr ? game : QF_QUILLFERN;
}

// A fresh data folder is a first start, whose introduction pages lie over the main screen once
// the splash screen is gone: every session passes them first.
constexpr const char* kPassIntroduction = "7.5 tap Popup Canvas/OnBoardingScreen/SkipButton\n";

// A session that sets the production chain to work once the main screen is up: a second branch,
// and a fairy at each station.
constexpr const char* kChainScript =
    "9 dev add-branch\n"
    "9 dev hire kitchen 0\n"
    "9 dev hire lift\n"
    "9 dev hire silo\n";

// CPU seconds a running child has used so far, from /proc; negative when it cannot be read.
double CpuSecondsOf(pid_t child) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces: the fields are counted from after it.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            ticks += std::atof(field.c_str());
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Usage {
    double cpu = -1.0;
    double wall = 0.0;
    // CPU and wall seconds after the warm-up.
    double steadyCpu = 0.0;
    double steadyWall = 0.0;
};

// One run of the game at that window size with the script, its warnings and errors written to
// log (a script step that found nothing to tap among them), and a screenshot at the end when shot
// is not empty; cpu negative when it failed.
Usage Run(int width, int height, const std::filesystem::path& data, const std::filesystem::path& script,
          const std::filesystem::path& log, const std::filesystem::path& shot) {
    std::vector<std::string> arguments{Game(),      "--size",       std::to_string(width) + "x" + std::to_string(height),
                                       "--seconds", std::to_string(PlaySeconds()), "--backend", "off",
                                       "--data-dir", data.string(), "--log-level", "warning",
                                       "--script",  script.string()};
    if (!shot.empty()) {
        arguments.insert(arguments.end(), {"--screenshot", shot.string()});
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        const char* video = std::getenv("QF_BENCH_VIDEO");
        setenv("SDL_VIDEODRIVER", video != nullptr ? video : "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!freopen(log.c_str(), "w", stderr)) {
            _exit(126);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Usage usage;
    if (child < 0) {
        return usage;
    }
    double warmUp = std::min(WarmUpSeconds(), PlaySeconds() * 0.5);
    std::this_thread::sleep_for(std::chrono::duration<double>(warmUp));
    double cpuAtWarmUp = CpuSecondsOf(child);
    auto warm = std::chrono::steady_clock::now();
    int status = 0;
    rusage used{};
    if (wait4(child, &status, 0, &used) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return usage;
    }
    auto end = std::chrono::steady_clock::now();
    usage.wall = std::chrono::duration<double>(end - start).count();
    usage.cpu = used.ru_utime.tv_sec + used.ru_utime.tv_usec / 1e6 + used.ru_stime.tv_sec + used.ru_stime.tv_usec / 1e6;
    if (cpuAtWarmUp >= 0.0) {
        usage.steadyCpu = usage.cpu - cpuAtWarmUp;
        usage.steadyWall = std::chrono::duration<double>(end - warm).count();
    }
    return usage;
}

// The first warning of the log about a script step (one that found nothing to tap); empty when none.
std::string ScriptWarning(const std::filesystem::path& log) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Script line") != std::string::npos) {
            return line;
        }
    }
    return {};
}

void Measure(benchmark::State& state, const std::string& name, const char* afterIntroduction) {
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    std::string tag = std::to_string(getpid()) + "-" + name + "-" + std::to_string(width);
    std::filesystem::path base = std::filesystem::temp_directory_path() / ("qf-idle-bench-" + tag);
    std::filesystem::path data = base;
    std::filesystem::path scriptFile = base.string() + ".txt";
    std::filesystem::path log = base.string() + ".log";
    std::ofstream(scriptFile) << kPassIntroduction << afterIntroduction;
    std::filesystem::path shot;
    if (const char* shots = std::getenv("QF_BENCH_SHOTS"); shots != nullptr && *shots != '\0') {
        shot = std::filesystem::path(shots) / (name + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    }
    Usage total;
    total.cpu = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        Usage run = Run(width, height, data, scriptFile, log, shot);
        if (run.cpu < 0.0) {
            state.SkipWithError("the game did not run to its end");
            break;
        }
        // A session that did not go as written measured another screen.
        if (std::string warning = ScriptWarning(log); !warning.empty()) {
            state.SkipWithError(warning.c_str());
            break;
        }
        total.cpu += run.cpu;
        total.wall += run.wall;
        total.steadyCpu += run.steadyCpu;
        total.steadyWall += run.steadyWall;
        state.SetIterationTime(run.wall);
    }
    std::filesystem::remove_all(data);
    std::filesystem::remove(scriptFile);
    std::filesystem::remove(log);
    state.counters["core_share_percent"] = total.wall > 0.0 ? 100.0 * total.cpu / total.wall : 0.0;
    state.counters["steady_share_percent"] = total.steadyWall > 0.0 ? 100.0 * total.steadyCpu / total.steadyWall : 0.0;
    state.counters["cpu_seconds"] = total.cpu;
}

// The still main screen of a new game: only the clouds, the figures' idle loops and the counters.
void StillMainScreen(benchmark::State& state) { Measure(state, "still", ""); }

// The main screen with the chain at work: carriers walking, the lift going up and down.
void ChainMoving(benchmark::State& state) { Measure(state, "chain", kChainScript); }

BENCHMARK(StillMainScreen)->Args({540, 960})->Args({1080, 1920})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ChainMoving)->Args({540, 960})->Args({1080, 1920})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
