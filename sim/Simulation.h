#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Policy.h"
#include "economy/Configuration.h"

// One row of a run: the state the header and the station show, at a moment of the game's clock.
struct Sample {
    // Seconds on the game's clock since the first frame, time away included.
    double time = 0.0;
    double fruit = 0.0;
    // Fruit earned since the row before, per second of the clock: sales, coins and offline earnings.
    double income = 0.0;
    int branches = 0;
    int fairies = 0;
    int crystals = 0;
    double treeCoins = 0.0;
    // The income multiplier running now.
    int boost = 1;

    bool operator==(const Sample&) const = default;
};

// A moment the designers judge the pace by.
struct Milestone {
    std::string name;
    double time = 0.0;

    bool operator==(const Milestone&) const = default;
};

// What one run asks for.
struct SimulationSettings {
    Configuration tuning;
    std::string policy = "greedy";
    PolicySettings player;
    std::uint64_t seed = 1;
    // Seconds on the game's clock the run lasts.
    double seconds = 3600.0;
    // Seconds on the game's clock between two rows.
    double sampleEvery = 60.0;
    // Runs every frame of the time away as the program would, instead of moving the clock at once.
    bool frameByFrame = false;
    // Runs every frame of play, also those in which nothing happens but time passing.
    bool everyFrame = false;
    // Developer commands run as the playing scene starts ("add-branch 30", "hire lift"), to set a
    // world up without playing to it.
    std::vector<std::string> setup;
    // Where the game's page texts are.
    std::string pagesFolder;
    // Keeps every saved game the rows see and one saved as the run ends (SimulationResult::saves).
    bool keepSaves = false;
    // Called now and then with the share of the run done, 0 to 1.
    std::function<void(double)> progress;
};

// What one run showed.
struct SimulationResult {
    // Empty when the run went to its end.
    std::string error;
    std::vector<Sample> samples;
    std::vector<Milestone> milestones;
    // The longest stretch of the first hour of play in which nothing on sale was affordable.
    double longestWaitFirstHour = 0.0;
    // When that stretch began.
    double longestWaitFrom = 0.0;
    // The session as a --script of the program.
    std::vector<std::string> script;
    // Seconds of play the scenes ran (time away not counted), and of the machine's time.
    double playSeconds = 0.0;
    double machineSeconds = 0.0;
    // Frames of play the scenes ran, and those passed over since nothing but time passed in them.
    std::int64_t framesRun = 0;
    std::int64_t framesPassed = 0;
    // With keepSaves: the saved game each time a row found it changed, then one stored at the end.
    std::vector<std::string> saves;
    // Presses that reached another button than the one meant.
    int missedPresses = 0;
    std::vector<std::string> firstMisses;

    // The time of the named milestone; negative when it was not reached.
    double TimeOf(const std::string& name) const;
};

// Plays the run: the playing scene from the program's first scene, the player deciding every
// `think` seconds, away between sessions when its pattern says so.
SimulationResult Simulate(const SimulationSettings& settings);
