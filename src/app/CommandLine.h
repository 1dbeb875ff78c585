#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the player (or a test) asked for on the command line.
struct CommandLine {
    std::string dataDir;
    int width = 540;
    int height = 960;
    bool headless = false;
    std::string screenshot;
    // Seconds of play before the screenshot (or, without one, before quitting); negative for none.
    double seconds = -1.0;
    std::string script;
    std::string backend = "embedded";
    std::string link;
    std::string assets;
    std::string font;
    std::string boldFont;
    std::string logLevel = "info";
    // The house ad network: seconds a rewarded clip plays, and the share of asks that find one.
    double adSeconds = 5.0;
    // Seeds the game's draws (a fairy's rank and skill, a spin), so that a scripted run repeats
    // exactly; unset, every run draws afresh.
    std::optional<std::uint64_t> seed;
    double adFill = 1.0;
    // Seconds the game's wall clock runs ahead of the system's (behind when negative): a start that
    // finds the saved game as if that much time had passed.
    double clockOffset = 0.0;

    // Reads the arguments. Nothing with *exitCode set when the program should stop now: 0 after
    // --help, 1 after a message about a bad argument (both already printed).
    // The largest shift of the wall clock either way, about a hundred years: the stored time
    // stamps keep four-digit years.
    static constexpr double kLargestClockOffset = 3.0e9;

    static std::optional<CommandLine> Parse(int argc, char** argv, int* exitCode);
};
