#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Report.h"
#include "SimCommandLine.h"
#include "Simulation.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/DatabaseJson.h"

namespace {

SimulationSettings Settings(const std::string& policy, double minutes) {
    SimulationSettings settings;
    std::string error;
    std::optional<Configuration> tuning =
        Configuration::Load(std::string(QF_SOURCE_DIR) + "/assets/config/configuration.json", &error);
    EXPECT_TRUE(tuning) << error;
    if (tuning) {
        settings.tuning = *tuning;
    }
    settings.policy = policy;
    settings.player = DefaultSettings(policy);
    settings.seconds = minutes * 60.0;
    settings.sampleEvery = 30.0;
    settings.pagesFolder = std::string(QF_SOURCE_DIR) + "/assets/pages";
    return settings;
}

// The simulator repeats itself: the same seed and tuning play the same game, row for row.
TEST(Simulator, TheSameSeedAndTuningWriteTheSameCsvTwice) {
    SimulationSettings settings = Settings("manager", 4.0);
    settings.seed = 11;
    SimulationResult first = Simulate(settings);
    SimulationResult second = Simulate(settings);
    ASSERT_EQ(first.error, "");
    ASSERT_GE(first.samples.size(), 8u);
    EXPECT_GT(first.samples.back().fruit + first.samples.back().branches, 0.0) << "the player played";
    EXPECT_EQ(RunCsv(first), RunCsv(second));
    EXPECT_EQ(first.script, second.script);
    EXPECT_EQ(first.milestones, second.milestones);
}

// Moving the clock over the time away at once plays exactly as running each frame of it: a
// paused game advances nothing, and the clock lands on the same moment either way.
TEST(Simulator, TimeAwayMovedAtOnceGivesTheSameCsvAsEveryFrameOfIt) {
    SimulationSettings settings = Settings("idler", 30.0);
    settings.player.play = 90.0;
    settings.player.away = 600.0;
    // A chain that earns while idle, so that the returns pay offline earnings.
    settings.setup = {"add-branch 1", "hire kitchen 0", "hire lift", "hire silo"};
    SimulationResult skipped = Simulate(settings);
    settings.frameByFrame = true;
    SimulationResult stepped = Simulate(settings);
    ASSERT_EQ(skipped.error, "");
    EXPECT_LT(skipped.playSeconds, 0.5 * skipped.samples.back().time) << "most of the run was away";
    int paidReturns = 0;
    for (std::size_t i = 1; i + 1 < skipped.samples.size(); ++i) {
        const bool away = skipped.samples[i].time - skipped.samples[i - 1].time >= settings.player.away;
        paidReturns += away && skipped.samples[i + 1].income > skipped.samples[i - 1].income ? 1 : 0;
    }
    EXPECT_GE(paidReturns, 1) << "a return pays the absence, more than the session before earned";
    EXPECT_EQ(RunCsv(skipped), RunCsv(stepped));
    EXPECT_EQ(skipped.milestones, stepped.milestones);
}

// Passing over the frames in which nothing but time passes plays exactly as running each of them:
// a chain run by fairies whose skills and the free boost change its speeds, carriers walking,
// the lift riding and the silo selling, with presses in between.
TEST(Simulator, PassingOverIdleFramesGivesTheSameCsvAsRunningEveryFrame) {
    SimulationSettings settings = Settings("manager", 6.0);
    settings.sampleEvery = 7.0;
    settings.setup = {"add-branch 3", "hire kitchen 0", "hire kitchen 1", "hire lift", "hire silo", "add-fruit 5000"};
    SimulationResult passing = Simulate(settings);
    settings.everyFrame = true;
    SimulationResult every = Simulate(settings);
    ASSERT_EQ(passing.error, "");
    ASSERT_EQ(every.error, "");
    EXPECT_GT(passing.framesPassed, 0) << "some frames were passed over";
    EXPECT_EQ(every.framesPassed, 0);
    EXPECT_EQ(passing.framesRun + passing.framesPassed, every.framesRun);
    int boosted = 0;
    for (const Sample& row : passing.samples) {
        boosted += row.boost > 1 ? 1 : 0;
    }
    EXPECT_GT(boosted, 0) << "a boost ran during the run";
    EXPECT_EQ(RunCsv(passing), RunCsv(every));
    EXPECT_EQ(passing.script, every.script);
    EXPECT_EQ(passing.milestones, every.milestones);
}

// Fairies on short skills fire, boost and sleep again and again while the game saves every half
// minute and at the end, in the middle of countdowns: passing over idle frames plays and saves
// exactly as running every frame.
TEST(Simulator, FairiesFiringAgainAndAgainPlayAndSaveTheSameWhenIdleFramesArePassedOver) {
    SimulationSettings settings = Settings("manager", 5.0);
    settings.sampleEvery = 5.0;
    settings.keepSaves = true;
    for (Configuration::SkillEffective& entry : settings.tuning.skillEffective) {
        entry.remaining = 7 + static_cast<int>(entry.experience);
        entry.cooldown = 11 + 3 * static_cast<int>(entry.skill);
    }
    settings.setup = {"add-branch 3", "hire kitchen 0", "hire kitchen 1", "hire kitchen 2", "hire lift", "hire silo"};
    SimulationResult passing = Simulate(settings);
    settings.everyFrame = true;
    SimulationResult every = Simulate(settings);
    ASSERT_EQ(passing.error, "");
    ASSERT_EQ(every.error, "");
    EXPECT_EQ(RunCsv(passing), RunCsv(every));
    EXPECT_EQ(passing.script, every.script);
    ASSERT_GE(every.saves.size(), 8u) << "the autosaves and the last one were seen";
    EXPECT_EQ(passing.saves.size(), every.saves.size());
    auto differ = std::mismatch(passing.saves.begin(), passing.saves.end(), every.saves.begin(), every.saves.end());
    EXPECT_EQ(static_cast<std::size_t>(differ.first - passing.saves.begin()),
              std::min(passing.saves.size(), every.saves.size()))
        << "the saves differ from that one on";

    // Each fire and each end of a boost stamps the fairy: many stamps, many rounds of the skills.
    std::set<std::string> stamps;
    int counting = 0;
    for (const std::string& text : every.saves) {
        std::string error;
        std::optional<Database> saved = DatabaseJson::FromText(text, &error);
        ASSERT_TRUE(saved) << error;
        for (const Restaurant& world : saved->restaurant) {
            for (const ManagerProfile& fairy : world.profile) {
                stamps.insert(std::to_string(static_cast<int>(fairy.location)) + "/" +
                              std::to_string(fairy.kitchenFloor) + " " + fairy.lastActive);
                counting += fairy.state != ManagerState::Ready && fairy.remainingTime > 0 ? 1 : 0;
            }
        }
    }
    EXPECT_GE(stamps.size(), 25u);
    EXPECT_GE(counting, 10) << "saves caught countdowns on their way";
}

// A decision that buys several things can end a moment after the last row was due. The fruit
// comes in lumps, a sale at a time, so a last row a moment long would read no income at all: every
// row of a chain that sells all the time reads some, the last one too.
TEST(Simulator, EveryRowOfASellingChainReadsAnIncomeTheLastOneToo) {
    SimulationSettings settings = Settings("manager", 2.0);
    settings.setup = {"add-branch 30", "hire lift", "hire silo"};
    for (int branch = 0; branch < 30; ++branch) {
        settings.setup.push_back("hire kitchen " + std::to_string(branch));
    }
    SimulationResult run = Simulate(settings);
    ASSERT_EQ(run.error, "");
    ASSERT_GE(run.samples.size(), 4u);
    for (std::size_t i = 2; i < run.samples.size(); ++i) {
        EXPECT_GT(run.samples[i].income, 0.0) << "the row at " << run.samples[i].time << " s";
    }
}

// Each player plays as its name says, on the shipped tuning.
TEST(Simulator, EachPlayerPlaysAsItsNameSays) {
    struct Case {
        const char* policy;
        double minutes;
        std::function<void(const SimulationResult&)> check;
    };
    const std::vector<Case> cases = {
        {"tapper", 3.0,
         [](const SimulationResult& run) {
             EXPECT_EQ(run.samples.back().branches, 1) << "the tapper wakes the sloth once";
             EXPECT_EQ(run.samples.back().fairies, 0) << "and hires nobody";
             EXPECT_GT(run.samples.back().income, 0.0) << "its taps sell fruit";
         }},
        {"greedy", 6.0,
         [](const SimulationResult& run) {
             EXPECT_GE(run.samples.back().branches, 2);
             EXPECT_GE(run.TimeOf("first fairy"), 0.0) << "a fairy is the cheapest purchase at some point";
         }},
        {"manager", 6.0,
         [](const SimulationResult& run) {
             EXPECT_GE(run.TimeOf("first fairy"), 0.0);
             EXPECT_LE(run.TimeOf("first fairy"), 120.0) << "the manager saves for fairies before anything else";
             EXPECT_GE(run.samples.back().fairies, 2);
         }},
        {"idler", 20.0,
         [](const SimulationResult& run) {
             EXPECT_LE(run.playSeconds, 20.0 * 60.0 / 4.0) << "the idler is away most of the time";
             EXPECT_GE(run.samples.back().fairies, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        SimulationSettings settings = Settings(c.policy, c.minutes);
        if (std::string(c.policy) == "idler") {
            settings.player.play = 120.0;
            settings.player.away = 600.0;
        }
        SimulationResult run = Simulate(settings);
        ASSERT_EQ(run.error, "");
        ASSERT_FALSE(run.samples.empty());
        EXPECT_EQ(run.missedPresses, 0);
        c.check(run);
    }
}

// The chart marks the milestones with their names made safe for the picture, and the comparison
// lines both runs' milestones up by name.
TEST(SimulatorReport, TheChartAndTheComparisonShowEveryMilestone) {
    SimulationResult first;
    first.samples = {{0.0, 20.0, 0.0, 0, 0, 0, 0.0, 1}, {60.0, 500.0, 8.0, 1, 0, 0, 0.0, 1},
                     {600.0, 9000.0, 40.0, 2, 1, 3, 0.0, 2}};
    first.milestones = {{"branch 1", 30.0}, {"first fairy", 200.0}, {"clouds 1 cleared", 500.0}};
    SimulationResult second = first;
    second.milestones = {{"branch 1", 20.0}, {"first fairy", 260.0}};

    const std::string chart = RunChart(first, "tuning <new> & old");
    EXPECT_NE(chart.find("tuning &lt;new&gt; &amp; old"), std::string::npos);
    for (const char* name : {"branch 1", "first fairy", "clouds 1 cleared"}) {
        EXPECT_NE(chart.find(">" + std::string(name) + "</text>"), std::string::npos) << name;
    }
    EXPECT_EQ(chart.find("nan"), std::string::npos);

    const std::string table = CompareMilestones(first, "A", second, "B");
    EXPECT_NE(table.find("first fairy         3m20s           4m20s           +1m00s"), std::string::npos) << table;
    EXPECT_NE(table.find("branch 1            30s             20s             -10s"), std::string::npos) << table;
    EXPECT_NE(table.find("clouds 1 cleared    8m20s           -               -"), std::string::npos) << table;
}

// A request the simulator cannot carry out is refused with a message, before anything runs.
TEST(SimulatorCommandLine, RefusesWhatItCannotRun) {
    struct Case {
        std::vector<std::string> arguments;
        const char* complaint;
    };
    const std::vector<Case> cases = {
        {{"--policy", "speedrunner"}, "unknown player \"speedrunner\""},
        {{"--hours", "0"}, "--hours takes a number of hours above 0"},
        {{"--hours", "1", "--days", "2"}, "not both"},
        {{"--away", "600", "--play", "0"}, "--away needs --play"},
        {{"--compare", "a.json", "b.json", "--tuning", "c.json"}, "leave --tuning out"},
        {{"--sample", "0"}, "--sample takes a number of seconds above 0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"quillfern-sim"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        int exitCode = 0;
        testing::internal::CaptureStderr();
        std::optional<SimCommandLine> parsed = SimCommandLine::Parse(static_cast<int>(argv.size()), argv.data(), &exitCode);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(parsed) << c.complaint;
        EXPECT_EQ(exitCode, 1) << c.complaint;
        EXPECT_NE(said.find(c.complaint), std::string::npos) << said;
    }
}

}  // namespace
