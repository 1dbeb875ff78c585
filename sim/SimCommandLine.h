#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Policy.h"

// What the designer asked quillfern-sim for.
struct SimCommandLine {
    std::string policy = "greedy";
    PolicySettings player;
    std::uint64_t seed = 1;
    // Seconds on the game's clock.
    double seconds = 3600.0;
    double sampleEvery = 60.0;
    std::string tuning;
    // Two tuning files run side by side; empty for a single run.
    std::string compareFirst;
    std::string compareSecond;
    // The CSV, chart and summary go to OUT.csv, OUT.svg and OUT.txt (OUT-a.* and OUT-b.* when comparing).
    std::string out = "sim-run";
    // The session as a --script of quillfern; empty for none.
    std::string script;
    std::string assets;
    // Developer commands that set the world up at the start.
    std::vector<std::string> setup;
    bool frameByFrame = false;
    bool everyFrame = false;
    // Unset: a bar while the standard error is a terminal.
    std::optional<bool> progress;

    // Reads the arguments. Nothing with *exitCode set when the program should stop now: 0 after
    // --help, 1 after a message about a bad argument (both already printed).
    static std::optional<SimCommandLine> Parse(int argc, char** argv, int* exitCode);
};
