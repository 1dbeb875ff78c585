/*
 * Checks how tasks, which are coroutines started by a controller or a scene, wait, nest, fail,
 * stop and die with their owner. The coroutines near the top write marks into a Recorder, each
 * with the frame number it happened on, and the tests step a scene and compare the marks. A
 * started task runs at once up to its first wait, so its first mark carries the current frame.
 * Guard objects inside the coroutines report when a task's frame is destroyed, which shows the
 * order of teardown.
 */
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Controller.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A controller whose tasks write down what they did and on which frame.
class Recorder : public Controller {
public:
    std::vector<std::string> marks;
    int steps = 0;

    void Mark(const std::string& what) { marks.push_back(what + "@" + std::to_string(scene()->frameCount())); }
};

// Writes to its owner when the task frame that holds it is destroyed.
struct Guard {
    Recorder* owner;
    bool* gone;
    // Writes through owner, so the task frame must be destroyed while the Recorder still exists.
    ~Guard() {
        owner->marks.push_back("guard released");
        *gone = true;
    }
};

// The coroutine keeps only a reference to the Recorder, so the Recorder must outlive the task;
// starting the task on that same controller ensures it.
Task WaitThenMark(Recorder& r, double seconds) {
    co_await Wait(seconds);
    r.Mark("waited");
}

Task MarkEachFrame(Recorder& r, int times) {
    for (int i = 0; i < times; ++i) {
        // Marks before it waits, so times = 3 gives marks on frames 0, 1 and 2, and the task ends
        // on frame 3 without another.
        r.Mark("step");
        co_await NextFrame();
    }
}

// The name is taken by value so that it lives in the task frame. A reference to the temporary made
// from "b" would dangle by the time the stage ends.
Task Stage(Recorder& r, std::string name, double seconds) {
    r.Mark(name + " begins");
    co_await Wait(seconds);
    r.Mark(name + " ends");
}

Task Stages(Recorder& r) {
    co_await Stage(r, "a", 0.1);
    Task second = Stage(r, "b", 0.2);
    co_await second;
    // Awaiting a task that has ended goes straight on.
    co_await second;
    r.Mark("done");
}

Task Forever(Recorder& r, bool* guardGone) {
    // The loop never ends, so this guard is released only when the task frame itself is destroyed.
    Guard guard{&r, guardGone};
    for (;;) {
        ++r.steps;
        co_await NextFrame();
    }
}

Task NestedForever(Recorder& r, bool* guardGone) {
    // Stopping the outer task must also destroy this inner one, whose guard would otherwise never
    // be released.
    co_await Forever(r, guardGone);
    r.Mark("unreachable");
}

// Takes a pointer because the first step runs inside StartTask, before the caller has its handle.
// The frame must therefore be later than the one on which the task starts.
Task StopsItselfOnFrame(Recorder& r, TaskHandle* self, std::uint64_t frame) {
    for (;;) {
        if (r.scene()->frameCount() == frame) {
            // The coroutine is running at this point and cannot be destroyed under itself, so it
            // carries on to the wait below and ends there.
            self->Stop();
        }
        ++r.steps;
        co_await NextFrame();
    }
}

Task Fails(Recorder& r) {
    co_await NextFrame();
    r.Mark("throws");
    throw std::runtime_error("box is missing");
}

Task CatchesChildFailure(Recorder& r) {
    try {
        // The child's exception comes out of this co_await on the frame on which it was thrown.
        co_await Fails(r);
    } catch (const std::runtime_error& e) {
        r.Mark(std::string("caught ") + e.what());
    }
}

class TaskTest : public ::testing::Test {
protected:
    // Declared first because the two controllers below are created in it. Their order matters as
    // well: recorder is stepped before later.
    Scene scene{"Tasks"};
    Recorder* recorder = scene.CreateNode("Recorder")->AddComponent<Recorder>();
    Recorder* later = scene.CreateNode("Later")->AddComponent<Recorder>();

    void Frames(int count, double frameTime = kFrame) {
        for (int i = 0; i < count; ++i) {
            scene.Frame(frameTime);
        }
    }
};

struct WaitCase {
    double seconds;
    double frameTime;
    std::uint64_t endFrame;
};

TEST_F(TaskTest, WaitEndsOnTheFirstFrameWherePlayTimeReachesItsEnd) {
    // The end frame is the wait divided by the frame time, rounded up: 0.51 s at 60 frames a
    // second is 30.6 frames, so 31. Rounding errors in the summed time must not cost an extra
    // frame, and a zero or negative wait still lasts until the next frame.
    const WaitCase cases[] = {
        {0.5, 1.0 / 60.0, 30}, {1.0, 1.0 / 60.0, 60}, {0.51, 1.0 / 60.0, 31}, {0.3, 0.1, 3},
        {2.0, 1.0 / 30.0, 60}, {0.0, 1.0 / 60.0, 1},  {-1.0, 1.0 / 60.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.frameTime << " s per frame");
        // A new scene for each case, so that frame counting starts from 0.
        Scene fresh("Waits");
        auto* r = fresh.CreateNode("Recorder")->AddComponent<Recorder>();
        r->StartTask(WaitThenMark(*r, c.seconds));
        // The limit of 200 frames lets a wait that never ends fail the check below instead of
        // hanging.
        for (int i = 0; i < 200 && r->marks.empty(); ++i) {
            fresh.Frame(c.frameTime);
        }
        ASSERT_EQ(r->marks, std::vector<std::string>{"waited@" + std::to_string(c.endFrame)});
    }
}

TEST_F(TaskTest, NextFrameResumesOnTheFollowingFrameWhereverTheTaskStarted) {
    recorder->StartTask(MarkEachFrame(*recorder, 3));
    Frames(3);
    EXPECT_EQ(recorder->marks, (std::vector<std::string>{"step@0", "step@1", "step@2"}));

    // Started during frame 4 by a task of a controller stepped earlier than its own runner:
    // it must not be resumed again in frame 4.
    struct Starter {
        // A static function rather than a capturing lambda: parameters are copied into the task
        // frame, while captures would stay in the lambda object and could die before the task
        // resumes.
        static Task OnFrame(Recorder& r, Recorder& other, std::uint64_t frame) {
            auto due = WaitUntil([&r, frame] { return r.scene()->frameCount() == frame; });
            co_await due;
            other.StartTask(MarkEachFrame(other, 2));
        }
    };
    recorder->StartTask(Starter::OnFrame(*recorder, *later, 4));
    // The scene has already run three frames, so these are frames 4 to 6. A second resume within
    // frame 4 would show as "step@4" twice.
    Frames(3);
    EXPECT_EQ(later->marks, (std::vector<std::string>{"step@4", "step@5"}));
}

TEST_F(TaskTest, WaitUntilIsCheckedOncePerFrameAndSkipsWhenAlreadyTrue) {
    bool open = false;
    int checks = 0;
    struct Gate {
        static Task Run(Recorder& r, bool& open, int& checks) {
            auto opened = WaitUntil([&] {
                ++checks;
                return open;
            });
            co_await opened;
            r.Mark("through");
            // A condition that already holds does not suspend the task, so both marks carry frame
            // 6.
            auto already = WaitUntil([] { return true; });
            co_await already;
            r.Mark("no wait");
        }
    };
    recorder->StartTask(Gate::Run(*recorder, open, checks));
    Frames(5);
    EXPECT_TRUE(recorder->marks.empty());
    EXPECT_EQ(checks, 6);  // once when awaited, then once on each of five frames
    open = true;
    Frames(1);
    EXPECT_EQ(recorder->marks, (std::vector<std::string>{"through@6", "no wait@6"}));
}

TEST_F(TaskTest, AwaitedTasksRunInSequence) {
    recorder->StartTask(Stages(*recorder));
    // With frames of 0.1 s, stage a ends on frame 1, b starts in that same frame, and its 0.2 s
    // end on frame 3.
    Frames(5, 0.1);
    EXPECT_EQ(recorder->marks,
              (std::vector<std::string>{"a begins@0", "a ends@1", "b begins@1", "b ends@3", "done@3"}));
}

TEST_F(TaskTest, AFailureEndsTheTaskAndIsLoggedUnlessAnAwaitingTaskCatchesIt) {
    LogCapture log;
    TaskHandle failing = recorder->StartTask(Fails(*recorder));
    later->StartTask(CatchesChildFailure(*later));
    Frames(3);
    EXPECT_FALSE(failing.IsRunning());
    // The exception ends only its own task; the scene goes on stepping the others.
    EXPECT_EQ(recorder->marks, std::vector<std::string>{"throws@1"});
    EXPECT_TRUE(log.Contains("box is missing"));
    EXPECT_EQ(later->marks, (std::vector<std::string>{"throws@1", "caught box is missing@1"}));
}

TEST_F(TaskTest, StopEndsTheTaskWithoutFurtherSteps) {
    bool guardGone = false;
    TaskHandle handle = recorder->StartTask(NestedForever(*recorder, &guardGone));
    Frames(3);
    ASSERT_TRUE(handle.IsRunning());
    // One step when the task started on frame 0 and one on each of the three frames since.
    ASSERT_EQ(recorder->steps, 4);

    handle.Stop();
    EXPECT_FALSE(handle.IsRunning());
    // The task is suspended, so Stop destroys its frame at once, nested task included, without
    // waiting for the next scene frame.
    EXPECT_TRUE(guardGone);
    Frames(3);
    EXPECT_EQ(recorder->steps, 4);
    EXPECT_EQ(recorder->marks, std::vector<std::string>{"guard released"});
    EXPECT_EQ(recorder->tasks().runningCount(), 0u);
}

TEST_F(TaskTest, ATaskThatStopsItselfEndsAtItsNextWait) {
    TaskHandle self;
    self = recorder->StartTask(StopsItselfOnFrame(*recorder, &self, 2));
    Frames(5);
    EXPECT_EQ(recorder->steps, 3);  // frames 0, 1 and 2, which finishes its step
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(TaskTest, DestroyingTheOwnerEndsItsTasksBeforeItIsFreed) {
    // The guards write into their controllers: were a frame freed after its owner, ASan would stop here.
    bool ownGone = false;
    bool childGone = false;
    recorder->StartTask(Forever(*recorder, &ownGone));
    Node* parent = scene.CreateNode("Branch");
    auto* child = parent->AddChild("Weasel")->AddComponent<Recorder>();
    child->StartTask(NestedForever(*child, &childGone));
    Frames(2);

    recorder->node()->Destroy();
    // Destroying the parent must also end the tasks of controllers further down its branch.
    parent->Destroy();
    EXPECT_FALSE(ownGone) << "destroy waits for the end of the frame";
    // The end of this frame frees both controllers, so neither recorder nor child may be used
    // after it.
    Frames(1);
    EXPECT_TRUE(ownGone);
    EXPECT_TRUE(childGone);
    Frames(2);
    EXPECT_EQ(scene.FindNode("Recorder"), nullptr);
}

// Its destructor reads another node of the scene, as view code often does.
struct NameGuard {
    std::vector<std::string>* seen;
    Node* other;
    // Reads the other node while the task is being torn down, so every task of the scene must end
    // before any of its nodes is freed.
    ~NameGuard() { seen->push_back("saw " + other->name()); }
};

Task Watch(std::vector<std::string>& seen, Node& other) {
    NameGuard guard{&seen, &other};
    // Far longer than the single frame the test runs, so only the scene's destruction can end this
    // task.
    co_await Wait(100.0);
}

TEST_F(TaskTest, DestroyingTheSceneEndsEveryTaskWhileItsNodesStillExist) {
    // Declared before the scene so that it still exists when the guards write to it.
    std::vector<std::string> seen;
    auto doomed = std::make_unique<Scene>("Doomed");
    // The watched node comes first, so it would be freed before the watcher's controller.
    Node* counter = doomed->CreateNode("Counter");
    auto* writer = doomed->CreateNode("Writer")->AddComponent<Recorder>();
    writer->StartTask(Watch(seen, *counter));
    // This task belongs to the scene's own runner rather than to a controller, so both kinds of
    // owner are covered.
    doomed->tasks().Start(Watch(seen, *writer->node()));
    doomed->Frame(kFrame);

    doomed.reset();
    // The order in which the two runners are cleared is left open; only that both guards could
    // still read their node counts.
    EXPECT_THAT(seen, testing::UnorderedElementsAre("saw Counter", "saw Writer"));
}

}  // namespace
