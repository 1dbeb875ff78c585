#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Controller.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneTwins.h"
#include "platform/engine/TaskWaits.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Writes down what its tasks did on which frame, and counts the ticks of a countdown.
class Journal : public Controller {
public:
    std::vector<std::string> log;
    int ticks = 0;
    // Set from outside: the countdown stops at its next tick.
    bool stop = false;

    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(scene()->frameCount())); }
};

// The countdown as a row of timed waits, each begun when the one before ended.
Task RowOf(Journal& journal, std::string name, std::uint64_t count, double seconds) {
    for (std::uint64_t i = 1; i <= count; ++i) {
        co_await Wait(seconds);
        if (i == count || journal.stop) {
            break;
        }
        ++journal.ticks;
        journal.Mark(name + " tick");
    }
    journal.Mark(name + " end");
}

// One countdown, then another of shorter seconds: the second is planned with its own length.
Task Row(Journal& journal, std::string name, std::uint64_t count, double seconds) {
    co_await RowOf(journal, name, count, seconds);
    co_await RowOf(journal, name + " again", count, seconds / 2.0);
}

struct ChainTick {
    Journal* journal;
    const std::string* name;

    bool operator()() const {
        if (journal->stop) {
            return false;
        }
        ++journal->ticks;
        journal->Mark(*name + " tick");
        return true;
    }
};

// The same countdowns as chains whose ticks the engine does without resuming the task.
Task Chain(Journal& journal, std::string name, std::uint64_t count, double seconds) {
    const ChainTick tick{&journal, &name};
    co_await WaitTicks(count, seconds, tick);
    journal.Mark(name + " end");
    const std::string again = name + " again";
    const ChainTick tickAgain{&journal, &again};
    co_await WaitTicks(count, seconds / 2.0, tickAgain);
    journal.Mark(again + " end");
}

using FrameTimes = std::function<double(std::uint64_t frame)>;

struct PaceCase {
    const char* name;
    FrameTimes frameTime;
};

const std::vector<PaceCase>& Paces() {
    static const std::vector<PaceCase> paces = {
        {"60 a second", [](std::uint64_t) { return kFrame; }},
        {"30 a second", [](std::uint64_t) { return 1.0 / 30.0; }},
        {"144 a second", [](std::uint64_t) { return 1.0 / 144.0; }},
        {"uneven",
         [](std::uint64_t frame) {
             static const double times[] = {kFrame, 0.02, 0.013, kFrame, 0.05, 0.0071, 0.1};
             return times[(frame - 1) % 7];
         }},
        {"slower from frame 100 on", [](std::uint64_t frame) { return frame < 100 ? kFrame : 1.0 / 30.0; }},
        {"faster from frame 37 on", [](std::uint64_t frame) { return frame < 37 ? 0.1 : 1.0 / 144.0; }},
    };
    return paces;
}

// One controller with a countdown between two rows of waits, all started on the same frame: the
// countdown's ticks and end must come on the very frames, and in the same turn among the other
// tasks of each frame, as the row of waits it stands for.
std::vector<std::string> Play(bool chained, const FrameTimes& frameTime, std::uint64_t count, double seconds,
                              std::uint64_t stopOnFrame) {
    Scene scene("Countdown");
    Journal* journal = scene.CreateNode("Journal")->AddComponent<Journal>();
    scene.Frame(frameTime(1));
    journal->StartTask(Row(*journal, "before", count + 1, seconds));
    journal->StartTask(chained ? Chain(*journal, "countdown", count, seconds)
                               : Row(*journal, "countdown", count, seconds));
    journal->StartTask(Row(*journal, "after", count, seconds));
    for (std::uint64_t frame = 2; journal->tasks().runningCount() > 0 && frame < 20000; ++frame) {
        journal->stop = frame == stopOnFrame;
        scene.Frame(frameTime(frame));
    }
    return journal->log;
}

TEST(ChainedWaitsTest, EachTickAndTheEndComeOnTheFrameAndInTheTurnOfARowOfWaits) {
    for (const PaceCase& pace : Paces()) {
        for (double seconds : {1.0, 0.25, 1.0 / 3.0}) {
            for (std::uint64_t count : {1u, 2u, 5u, 40u}) {
                SCOPED_TRACE(std::string(pace.name) + ", " + std::to_string(count) + " of " + std::to_string(seconds));
                const std::vector<std::string> row = Play(false, pace.frameTime, count, seconds, 0);
                ASSERT_EQ(row.size(), 6 * count + 2);
                EXPECT_EQ(Play(true, pace.frameTime, count, seconds, 0), row);
            }
        }
        SCOPED_TRACE(std::string(pace.name) + ", stopped from outside");
        EXPECT_EQ(Play(true, pace.frameTime, 30, 0.5, 200), Play(false, pace.frameTime, 30, 0.5, 200));
    }
}

// Drives a scene with the row of waits frame by frame and one with the chain passing over the
// frames its outlook calls idle, through changes of the frame time.
struct Twins : SceneTwins<Journal> {
    Journal* row = steppedLog;
    Journal* chain = skippingLog;

    // What the two have counted and ended so far; the chain's marks of ticks passed over carry
    // the frame they were passed over in, so only the ends are compared by frame.
    void ExpectSame() const {
        EXPECT_EQ(chain->ticks, row->ticks);
        EXPECT_EQ(Ends(chain->log), Ends(row->log));
        EXPECT_EQ(skipping.frameCount(), stepped.frameCount());
        EXPECT_EQ(skipping.time(), stepped.time());
    }

    static std::vector<std::string> Ends(const std::vector<std::string>& log) {
        std::vector<std::string> ends;
        for (const std::string& line : log) {
            if (line.find(" end@") != std::string::npos) {
                ends.push_back(line);
            }
        }
        return ends;
    }
};

TEST(ChainedWaitsTest, PassingOverTheTicksCountsThemAndEndsTheChainOnTheFrameOfTheRow) {
    struct Phase {
        std::uint64_t frames;
        double frameTime;
    };
    const std::vector<std::vector<Phase>> plans = {
        {{5000, kFrame}},
        {{130, kFrame}, {95, 1.0 / 30.0}, {611, kFrame}, {8000, 1.0 / 144.0}},
        {{1, 0.2}, {59, 0.013}, {2000, 0.05}},
    };
    for (const auto& plan : plans) {
        SCOPED_TRACE(plan.size());
        Twins twins;
        twins.row->StartTask(Row(*twins.row, "countdown", 45, 1.0));
        twins.chain->StartTask(Chain(*twins.chain, "countdown", 45, 1.0));
        twins.row->StartTask(Row(*twins.row, "short", 3, 0.7));
        twins.chain->StartTask(Chain(*twins.chain, "short", 3, 0.7));
        std::uint64_t phases = 0;
        for (const Phase& phase : plan) {
            // A look in the middle of the countdown sees what the row would hold at that frame.
            twins.Run(phase.frames / 2, phase.frameTime);
            twins.ExpectSame();
            twins.Run(phase.frames - phase.frames / 2, phase.frameTime);
            twins.ExpectSame();
            phases += 2;
        }
        EXPECT_EQ(twins.row->ticks, 2 * (44 + 2)) << "all ran to their end";
        EXPECT_LE(twins.framesRun, phases + 4) << "only the frames a chain ends on run, and the first of each pace";
    }
}

}  // namespace
