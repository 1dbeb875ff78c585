#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Controller.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneTwins.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Watched.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Writes down which of its waits ended on which frame.
class Journal : public Controller {
public:
    std::vector<std::string> ends;

    void Mark(const std::string& what) { ends.push_back(what + "@" + std::to_string(scene()->frameCount())); }
};

Task WaitsInTurn(Journal& log, std::string name, std::vector<double> seconds) {
    for (double wait : seconds) {
        co_await Wait(wait);
        log.Mark(name);
    }
}

// The frame a wait of `seconds` begun before frame `from` ends on when the frames last as listed
// (the last frame time repeating): play time taken off frame by frame, as the waits are defined.
std::uint64_t EndFrame(double seconds, std::uint64_t from, const std::vector<double>& frameTimes) {
    double left = seconds;
    for (std::uint64_t frame = from;; ++frame) {
        std::size_t at = std::min<std::size_t>(frame - 1, frameTimes.size() - 1);
        left -= frameTimes[at];
        if (left <= kPlayTimeTolerance) {
            return frame;
        }
    }
}

double FrameTime(const std::vector<double>& frameTimes, std::uint64_t frame) {
    return frameTimes[std::min<std::size_t>(frame - 1, frameTimes.size() - 1)];
}

struct QueueCase {
    const char* name;
    std::vector<double> frameTimes;
};

// Waits kept in the due-time queue end on the frame that taking each frame's time off would end
// them on, whether the frame time stays or changes, and tasks whose waits end on the same frame
// resume in the order they were started, across controllers in the scene's order.
TEST(FrameSkipTest, TimedWaitsEndOnTheFrameTheFramesTimeReachesAndInTheOrderTheyStarted) {
    const QueueCase cases[] = {
        {"steady", {kFrame}},
        {"changing", {kFrame, 0.02, 0.013, kFrame, 0.05, kFrame}},
        {"slow then steady", {0.1, 0.1, 0.1, 1.0 / 30.0}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene("Queue");
        Journal* first = scene.CreateNode("First")->AddComponent<Journal>();
        Journal* second = scene.CreateNode("Second")->AddComponent<Journal>();
        // Same lengths from the same frame: they end together, first started first.
        first->StartTask(WaitsInTurn(*first, "a", {0.5, 0.25}));
        second->StartTask(WaitsInTurn(*second, "b", {0.5, 0.25}));
        first->StartTask(WaitsInTurn(*first, "c", {0.5, 0.25}));
        first->StartTask(WaitsInTurn(*first, "d", {0.51, 1.0 / 3.0, 2.0}));
        for (std::uint64_t frame = 1; frame <= 240; ++frame) {
            scene.Frame(FrameTime(c.frameTimes, frame));
        }
        const std::uint64_t halfSecond = EndFrame(0.5, 1, c.frameTimes);
        const std::uint64_t quarter = EndFrame(0.25, halfSecond + 1, c.frameTimes);
        const std::uint64_t d1 = EndFrame(0.51, 1, c.frameTimes);
        const std::uint64_t d2 = EndFrame(1.0 / 3.0, d1 + 1, c.frameTimes);
        const std::uint64_t d3 = EndFrame(2.0, d2 + 1, c.frameTimes);
        auto at = [](const char* name, std::uint64_t frame) { return std::string(name) + "@" + std::to_string(frame); };
        std::vector<std::string> expectedFirst = {at("a", halfSecond), at("c", halfSecond), at("a", quarter),
                                                  at("c", quarter)};
        std::vector<std::string> dEnds = {at("d", d1), at("d", d2), at("d", d3)};
        // The controller's own order: its tasks' ends merged by frame, ties in start order.
        std::vector<std::string> merged;
        std::size_t i = 0;
        std::size_t j = 0;
        std::vector<std::uint64_t> firstFrames = {halfSecond, halfSecond, quarter, quarter};
        std::vector<std::uint64_t> dFrames = {d1, d2, d3};
        while (i < expectedFirst.size() || j < dEnds.size()) {
            if (j == dEnds.size() || (i < expectedFirst.size() && firstFrames[i] <= dFrames[j])) {
                merged.push_back(expectedFirst[i++]);
            } else {
                merged.push_back(dEnds[j++]);
            }
        }
        EXPECT_EQ(first->ends, merged);
        EXPECT_EQ(second->ends, (std::vector<std::string>{at("b", halfSecond), at("b", quarter)}));
    }
}

// Frames run at kFrame unless a test says otherwise.
struct Twins : SceneTwins<Journal> {
    void Run(std::uint64_t frames, double frameTime = kFrame) { SceneTwins<Journal>::Run(frames, frameTime); }
};

Task NextFrames(Journal& log, int count) {
    for (int i = 0; i < count; ++i) {
        co_await NextFrame();
    }
    log.Mark("stepped");
}

Task WaitsForFlag(Journal& log, const bool& flag) {
    auto raised = WaitUntil([&flag] { return flag; });
    co_await raised;
    log.Mark("raised");
}

Task WaitsFrames(Journal& log, std::uint64_t frames, const float& speed) {
    const float planned = speed;
    auto changed = [&speed, planned] { return speed != planned; };
    std::uint64_t passed = co_await WaitFrames(frames, kFrame, changed);
    log.Mark("frames " + std::to_string(passed));
}

// Passing over idle frames lands every wait where running each frame would: timed waits, frame
// counts and waits already half over, with the play time and frame count of every frame; the
// frames that run are only those in which something is due.
TEST(FrameSkipTest, PassingOverIdleFramesEndsEveryWaitOnTheSameFrameAsRunningThem) {
    const std::vector<std::vector<double>> plans = {{0.5}, {1.0, 0.25, 3.0}, {0.51, 1.0 / 3.0}, {7.3, 0.01}};
    for (const auto& plan : plans) {
        SCOPED_TRACE(plan.front());
        Twins twins;
        float speed = 1.0f;
        twins.steppedLog->StartTask(WaitsInTurn(*twins.steppedLog, "w", plan));
        twins.skippingLog->StartTask(WaitsInTurn(*twins.skippingLog, "w", plan));
        twins.Run(3);
        twins.steppedLog->StartTask(WaitsFrames(*twins.steppedLog, 100, speed));
        twins.skippingLog->StartTask(WaitsFrames(*twins.skippingLog, 100, speed));
        twins.Run(700);
        EXPECT_EQ(twins.skippingLog->ends, twins.steppedLog->ends);
        EXPECT_EQ(twins.skipping.frameCount(), twins.stepped.frameCount());
        EXPECT_EQ(twins.skipping.time(), twins.stepped.time()) << "the very sum of the frame times";
        EXPECT_LE(twins.framesRun, plan.size() + 2) << "only the frames something is due on run";
    }
}

// Looked at only now and then, as a headless run looks to spare itself looks, the runners are only
// counted through the frames their last look found nothing due in: every wait still ends on the
// frame running every frame ends it on, also waits begun from outside meanwhile and after the
// frame time changed.
TEST(FrameSkipTest, RunnersLookedAtNowAndThenEndEveryWaitOnTheFrameRunningEveryFrameDoes) {
    const std::vector<std::vector<double>> plans = {
        {0.5}, {1.0, 0.25, 3.0}, {0.51, 1.0 / 3.0}, {7.3, 0.01}, {20.0, 0.02, kFrame, 0.5}};
    for (const auto& plan : plans) {
        SCOPED_TRACE(plan.front());
        Twins twins;
        twins.mostFramesWithoutLook = 8;
        float speed = 1.0f;
        for (Journal* log : {twins.steppedLog, twins.skippingLog}) {
            log->StartTask(WaitsInTurn(*log, "w", plan));
        }
        twins.Run(3);
        for (Journal* log : {twins.steppedLog, twins.skippingLog}) {
            log->StartTask(WaitsFrames(*log, 100, speed));
        }
        twins.Run(37);
        for (Journal* log : {twins.steppedLog, twins.skippingLog}) {
            log->StartTask(WaitsInTurn(*log, "late", {0.3, 2.0, 9.0}));
        }
        twins.Run(400);
        twins.Run(50, 0.02);
        twins.Run(900);
        EXPECT_GE(twins.steppedLog->ends.size(), plan.size() + 3);
        EXPECT_EQ(twins.skippingLog->ends, twins.steppedLog->ends);
        EXPECT_EQ(twins.skipping.frameCount(), twins.stepped.frameCount());
        EXPECT_EQ(twins.skipping.time(), twins.stepped.time());
    }
}

// A tween passed over stands where the frames would have put it, and its completion runs on the
// frame it ends on; only that frame and the one after the tween began run.
TEST(FrameSkipTest, ATweenIsPassedOverUpToTheFrameItsCompletionRunsOn) {
    Twins twins;
    std::vector<std::uint64_t> done;
    auto start = [&](Scene& scene) {
        Node* moving = scene.CreateNode("Moving");
        scene.tweens().Move(*moving, {300.0f, 0.0f}, 0.75).OnComplete([&done, &scene] {
            done.push_back(scene.frameCount());
        });
        return moving;
    };
    Node* stepped = start(twins.stepped);
    Node* skipping = start(twins.skipping);
    for (std::uint64_t frames : {10, 20, 30}) {
        twins.Run(frames);
        EXPECT_EQ(skipping->localPosition(), stepped->localPosition()) << "after " << frames << " more frames";
    }
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1], done[0]) << "the same frame in both";
    EXPECT_LE(twins.framesRun, 4u);
}

// Waits checked every frame make every frame due; a frame wait ends early on the frame its
// watched value changes, with the frames that passed.
TEST(FrameSkipTest, WaitsCheckedEveryFrameAreNeverPassedOverAndAWatchedChangeEndsAFrameWait) {
    Twins twins;
    bool flag = false;
    float speed = 2.0f;
    twins.skippingLog->StartTask(NextFrames(*twins.skippingLog, 5));
    twins.skippingLog->StartTask(WaitsForFlag(*twins.skippingLog, flag));
    twins.skippingLog->StartTask(WaitsFrames(*twins.skippingLog, 50, speed));
    EXPECT_EQ(twins.skipping.Look(kFrame).idleFrames, 0u);
    twins.Run(10);
    EXPECT_EQ(twins.framesRun, 10u) << "the condition is checked on each frame";
    flag = true;
    twins.Run(1);
    twins.Run(5);
    speed = 3.0f;
    twins.Run(1);
    EXPECT_EQ(twins.skippingLog->ends,
              (std::vector<std::string>{"stepped@5", "raised@11", "frames 17@17"}));
}

Task WaitsWatched(Journal& log, std::uint64_t frames, const Watched<float>& speed) {
    const float planned = speed;
    auto changed = [&speed, planned] { return speed.value() != planned; };
    std::uint64_t passed = co_await WaitFramesUnlessWatched(frames, kFrame, changed);
    log.Mark("watched " + std::to_string(passed));
}

// A frame wait whose condition reads only Watched values sleeps without being asked, also while
// other tasks keep frames running, through changes of other Watched values and a value set to what
// it was; the frame after its own value changes ends it, whether frames ran or were passed over.
TEST(FrameSkipTest, AFrameWaitOnWatchedValuesSleepsUntilOneOfThemChanges) {
    Twins twins;
    twins.mostFramesWithoutLook = 8;
    Watched<float> speed{2.0f};
    Watched<float> other{1.0f};
    Journal* busy[] = {twins.stepped.CreateNode("Busy")->AddComponent<Journal>(),
                       twins.skipping.CreateNode("Busy")->AddComponent<Journal>()};
    for (Journal* log : {twins.steppedLog, twins.skippingLog}) {
        log->StartTask(WaitsWatched(*log, 500, speed));
    }
    for (Journal* log : busy) {
        log->StartTask(NextFrames(*log, 20));
    }
    twins.Run(29);
    other = 5.0f;
    twins.Run(10);
    speed = 2.0f;
    twins.Run(60);
    EXPECT_LE(twins.framesRun, 20u + 8u + 1u)
        << "the busy frames and those before the next look ran, not the sleeping wait's";
    speed = 3.0f;
    twins.Run(1);
    const std::vector<std::string> ended = {"watched 100@100"};
    EXPECT_EQ(twins.steppedLog->ends, ended);
    EXPECT_EQ(twins.skippingLog->ends, ended);
}

// A moment is reported with its clock for the caller to count in, not as a frame count.
TEST(FrameSkipTest, AMomentWaitIsReportedWithItsClock) {
    ManualClock clock(1000.0);
    Scene scene("Moment");
    Journal* log = scene.CreateNode("Journal")->AddComponent<Journal>();
    struct Waits {
        static Task Until(Journal& log, const Clock& clock) {
            co_await WaitUntilMoment(clock, 1010.0);
            log.Mark("moment");
        }
    };
    log->StartTask(Waits::Until(*log, clock));
    scene.Frame(kFrame);
    Scene::Outlook outlook = scene.Look(kFrame);
    EXPECT_EQ(outlook.momentClock, &clock);
    EXPECT_EQ(outlook.moment, 1010.0);
    EXPECT_GT(outlook.idleFrames, 1000u);
}

// An Update that changes the game is due every frame; one that only moves a picture is not.
TEST(FrameSkipTest, AnUpdateThatOnlyMovesAPictureDoesNotKeepFramesDue) {
    class Counter : public Controller {
    public:
        int updates = 0;
        void Update(double) override { ++updates; }
    };
    class Picture : public Controller {
    public:
        void Update(double) override {}
        bool UpdateIsDue() const override { return false; }
    };
    Scene scene("Updates");
    scene.CreateNode("Plain")->AddComponent<Journal>();
    scene.CreateNode("Picture")->AddComponent<Picture>();
    scene.Frame(kFrame);
    EXPECT_GT(scene.Look(kFrame).idleFrames, 1000u) << "neither the empty Update nor the picture's keeps frames due";
    Counter* counter = scene.CreateNode("Counter")->AddComponent<Counter>();
    scene.Frame(kFrame);
    EXPECT_EQ(counter->updates, 1);
    EXPECT_EQ(scene.Look(kFrame).idleFrames, 0u);
    counter->node()->SetActive(false);
    EXPECT_GT(scene.Look(kFrame).idleFrames, 1000u) << "a hidden controller gets no Update";
}

// In a scene nothing draws, a figure's pose stands still while the game's Updates run on; drawn
// again, it moves on from where it stood.
TEST(FrameSkipTest, AnUpdateThatOnlyDrawsRunsOnlyWhileTheSceneIsDrawn) {
    class Counter : public Controller {
    public:
        int updates = 0;
        void Update(double) override { ++updates; }
    };
    Scene scene("Undrawn");
    Animator* figure = scene.CreateNode("Figure")->AddComponent<Animator>();
    figure->Play("walk");
    Counter* counter = scene.CreateNode("Counter")->AddComponent<Counter>();
    scene.Frame(0.5);
    EXPECT_EQ(figure->time(), 0.5);
    scene.SetDrawn(false);
    scene.Frame(0.5);
    scene.Frame(0.5);
    EXPECT_EQ(figure->time(), 0.5) << "the pose stood still";
    EXPECT_EQ(counter->updates, 3) << "the game's Update ran on";
    scene.SetDrawn(true);
    scene.Frame(0.5);
    EXPECT_EQ(figure->time(), 1.0);
    EXPECT_EQ(counter->updates, 4);
}

}  // namespace
