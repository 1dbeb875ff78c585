// quillfern-sim: plays the real game with a scripted player at the machine's speed and writes what
// the designers judge the tuning by: a CSV of the run, its milestones and a chart.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Report.h"
#include "SimCommandLine.h"
#include "Simulation.h"
#include "economy/Configuration.h"
#include "platform/engine/Log.h"

namespace {

// Hands back the exit code along with printing, so that main can report and leave in one
// statement. The standard output stays free for the report.
int Fail(const std::string& message) {
    std::fprintf(stderr, "quillfern-sim: %s\n", message.c_str());
    return 1;
}

// Replaces a file that is already there. A missing folder is not created: the open fails, the
// write after it does nothing, and the check at the end reports it.
bool WriteFile(const std::string& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so a disk that fills up at the last moment shows in
    // the stream's state. Tested before the close, such a loss would pass as success.
    out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// A bar on the standard error, redrawn in place.
void ShowProgress(const std::string& label, double done, double seconds) {
    constexpr int kWidth = 30;
    // done has to lie from 0 to 1, or one of the two strings would get a negative length. The cast
    // rounds down while the percentage rounds to the nearest: at 0.996 the bar has 29 of its 30
    // marks (29.88 cut) beside 100%, and only 1.0 fills it.
    const int filled = static_cast<int>(done * kWidth);
    std::fprintf(stderr, "\r%s [%s%s] %3.0f%%  %s of %s ", label.c_str(), std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), done * 100.0, Duration(done * seconds).c_str(),
                 Duration(seconds).c_str());
    // Until the run is done the line stays open for the next carriage return to overwrite; ending
    // it here puts what is printed next on a line of its own.
    if (done >= 1.0) {
        std::fprintf(stderr, "\n");
    }
    std::fflush(stderr);
}

struct Run {
    std::string name;
    SimulationResult result;
};

// Loads one tuning file and plays it with the player, seed and lengths of the options. Two
// compared runs share those options, so the tuning file is the one input that differs. On failure
// it returns nothing and *error names the file.
std::optional<Run> RunTuning(const SimCommandLine& options, const std::string& tuningFile,
                             const std::string& assets, bool progress, std::string* error) {
    std::string problem;
    std::optional<Configuration> tuning = Configuration::Load(tuningFile, &problem);
    if (!tuning) {
        *error = "the tuning file " + tuningFile + " is not usable: " + problem;
        return std::nullopt;
    }
    SimulationSettings settings;
    settings.tuning = *tuning;
    settings.policy = options.policy;
    settings.player = options.player;
    settings.seed = options.seed;
    settings.seconds = options.seconds;
    settings.sampleEvery = options.sampleEvery;
    settings.frameByFrame = options.frameByFrame;
    settings.everyFrame = options.everyFrame;
    settings.setup = options.setup;
    settings.pagesFolder = (std::filesystem::path(assets) / "pages").string();
    const std::string name = std::filesystem::path(tuningFile).filename().string();
    if (progress) {
        // The callback holds references to name and options. That works because Simulate calls it
        // only while it runs, before this function returns.
        settings.progress = [&](double done) { ShowProgress(name, done, options.seconds); };
    }
    Run run{name, Simulate(settings)};
    if (!run.result.error.empty()) {
        *error = tuningFile + ": " + run.result.error;
        return std::nullopt;
    }
    return run;
}

bool WriteRun(const Run& run, const std::string& out, const std::string& title, std::string* error) {
    // The first failed write stops the rest, so *error names that file; those written before it
    // stay on the disk.
    return WriteFile(out + ".csv", RunCsv(run.result), error) &&
           WriteFile(out + ".svg", RunChart(run.result, title), error) &&
           WriteFile(out + ".txt", RunSummary(run.result, title), error);
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    std::optional<SimCommandLine> options = SimCommandLine::Parse(argc, argv, &exitCode);
    if (!options) {
        return exitCode;
    }
    // The game's own messages would bury the report; its warnings and errors still show.
    Log::SetLevel("error");
    const std::string assets = options->assets.empty() ? std::string(QF_SOURCE_ASSETS) : options->assets;
    const std::string shipped = (std::filesystem::path(assets) / "config" / "configuration.json").string();
    const bool progress = options->progress.value_or(isatty(STDERR_FILENO) == 1);
    std::string error;
    const std::string player = options->policy + " player, seed " + std::to_string(options->seed);

    if (!options->compareFirst.empty()) {
        // Both files are read before the first run, so that a broken second one does not wait for it.
        for (const std::string& file : {options->compareFirst, options->compareSecond}) {
            std::string problem;
            // Only the check matters here: the loaded tuning is dropped and RunTuning reads the
            // file again.
            if (!Configuration::Load(file, &problem)) {
                return Fail("the tuning file " + file + " is not usable: " + problem);
            }
        }
        std::optional<Run> first = RunTuning(*options, options->compareFirst, assets, progress, &error);
        // When the first run failed the second is not played, so testing second alone covers both,
        // and error still holds the message of the one that failed.
        std::optional<Run> second = first ? RunTuning(*options, options->compareSecond, assets, progress, &error)
                                          : std::nullopt;
        if (!second) {
            return Fail(error);
        }
        if (!WriteRun(*first, options->out + "-a", first->name + ", " + player, &error) ||
            !WriteRun(*second, options->out + "-b", second->name + ", " + player, &error)) {
            return Fail(error);
        }
        std::printf("%s", CompareMilestones(first->result, "A " + first->name, second->result, "B " + second->name)
                              .c_str());
        return 0;
    }

    std::optional<Run> run = RunTuning(*options, options->tuning.empty() ? shipped : options->tuning, assets,
                                       progress, &error);
    if (!run) {
        return Fail(error);
    }
    const std::string title = run->name + ", " + player;
    if (!WriteRun(*run, options->out, title, &error)) {
        return Fail(error);
    }
    if (!options->script.empty()) {
        // The seed goes into the heading because the presses below were made against that seed's
        // random draws; a replay needs the same one.
        std::string script = "# " + title + ": play with quillfern --headless --backend off --seed " +
                             std::to_string(options->seed) + " --script FILE\n";
        for (const std::string& line : run->result.script) {
            script += line + "\n";
        }
        if (!WriteFile(options->script, script, &error)) {
            return Fail(error);
        }
    }
    std::printf("%s", RunSummary(run->result, title).c_str());
    return 0;
}
