/*
 * Simulates a short session, then starts the real program as a separate process on the script that
 * session produced, and compares the two end states. The script, the play time and the expected
 * totals all come from the one simulated run, while the program's result is read back from the
 * preference store in its data folder. The store can only be opened once the program has ended
 * with its save written.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Simulation.h"
#include "economy/Configuration.h"
#include "economy/DatabaseJson.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "tests/e2e/ProgramRun.h"

namespace {

// The simulator is the game, not a model of it: the greedy player's session, played again by the
// real program from the script the simulator wrote, leaves the same fruit at the same play time.
TEST(SimulatorReplay, TheProgramPlayingTheSimulatorsScriptEndsWithTheSameFruit) {
    // The process id keeps test processes running at the same time out of each other's folders;
    // ids get reused, so leftovers are removed first.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qf_sim_replay_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string tuningFile = std::string(QF_SOURCE_DIR) + "/assets/config/configuration.json";
    std::string error;
    std::optional<Configuration> tuning = Configuration::Load(tuningFile, &error);
    ASSERT_TRUE(tuning) << error;

    SimulationSettings settings;
    settings.tuning = *tuning;
    settings.policy = "greedy";
    // Must stay equal to the --seed given to the program below.
    settings.seed = 5;
    settings.seconds = 75.0;
    settings.pagesFolder = std::string(QF_SOURCE_DIR) + "/assets/pages";
    SimulationResult run = Simulate(settings);
    ASSERT_EQ(run.error, "");
    // Without a purchase and a sale, the final comparison could pass on a session where nothing
    // happened.
    ASSERT_GE(run.TimeOf("branch 1"), 0.0) << "the session bought something";
    ASSERT_TRUE(std::any_of(run.samples.begin(), run.samples.end(), [](const Sample& row) { return row.income > 0.0; }))
        << "and sold fruit";

    const std::filesystem::path script = folder / "session.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(script) << [&] {
        std::string text;
        for (const std::string& line : run.script) {
            text += line + "\n";
        }
        return text;
    }();
    char seconds[32];
    // The length is the play time the run reports, not the 75 requested; 75.5 would be passed as
    // "75.500000".
    std::snprintf(seconds, sizeof seconds, "%.6f", run.playSeconds);
    ProgramRun program = ProgramRun::Start(QF_QUILLFERN,
                                           {"--headless", "--backend", "off", "--seed", "5", "--data-dir",
                                            (folder / "data").string(), "--script", script.string(), "--seconds",
                                            seconds},
                                           folder / "output.log");
    ASSERT_EQ(program.exitCode, 0) << program.output;
    EXPECT_EQ(program.output.find("no active node"), std::string::npos) << program.output;

    auto store = SqlitePreferenceStore::Open(folder / "data" / SqlitePreferenceStore::kFileName, &error);
    ASSERT_TRUE(store) << error;
    std::optional<Database> saved = DatabaseJson::FromText(store->GetString(tuning->general.dataName), &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->cash, run.samples.back().fruit);
    EXPECT_EQ(static_cast<int>(saved->restaurant[0].kitchen.size()), run.samples.back().branches);
    // A failed check, or an ASSERT returning early, leaves the script, log and store on disk for
    // inspection.
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
