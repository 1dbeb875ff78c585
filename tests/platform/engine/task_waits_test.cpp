#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/Pending.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Controller.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLongWait = 100.0;

class Waiter : public Controller {};

// The ways a wait can end without being over: the task stopped by its handle, its controller
// destroyed (and the runner with it), the whole scene destroyed.
enum class Ending { StopTheTask, DestroyTheOwner, DestroyTheScene };

constexpr Ending kEndings[] = {Ending::StopTheTask, Ending::DestroyTheOwner, Ending::DestroyTheScene};

const char* Name(Ending ending) {
    switch (ending) {
    case Ending::StopTheTask:
        return "task stopped";
    case Ending::DestroyTheOwner:
        return "owner destroyed";
    case Ending::DestroyTheScene:
        return "scene destroyed";
    }
    return "?";
}

// One controller in a scene of its own, whose task is made to wait and then ended early.
struct Parked {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("Waits");
    Waiter* waiter = scene->CreateNode("Waiter")->AddComponent<Waiter>();
    TaskHandle task;

    void Start(Task started) { task = waiter->StartTask(std::move(started)); }

    void Frames(int count, double frameTime = kFrame) {
        for (int i = 0; scene && i < count; ++i) {
            scene->Frame(frameTime);
        }
    }

    std::uint64_t frame() const { return scene->frameCount(); }

    void End(Ending ending) {
        switch (ending) {
        case Ending::StopTheTask:
            task.Stop();
            break;
        case Ending::DestroyTheOwner:
            waiter->node()->Destroy();
            Frames(1);
            break;
        case Ending::DestroyTheScene:
            scene.reset();
            break;
        }
    }
};

// ---- The compiler fault the waits are built around --------------------------------------------

// An aggregate that owns a share of something, as a request or a view model would.
struct Holder {
    std::shared_ptr<int> owner;
};

Task ParkWith(const Holder&) {
    co_await Wait(kLongWait);
}

template <class F>
Task ParkWithCallback(const F&) {
    co_await Wait(kLongWait);
}

[[maybe_unused]] Task AggregateTemporaryInTheAwait(std::shared_ptr<int> owner) {
    co_await ParkWith(Holder{owner});  // check-waits: allow (the fault itself)
}

[[maybe_unused]] Task LambdaTemporaryInTheAwait(std::shared_ptr<int> owner) {
    co_await ParkWithCallback([owner] { return *owner; });  // check-waits: allow (the fault itself)
}

// Parks a task holding a share of `owner` in a temporary of its co_await, ends it early and
// reads the owner count, which g++ 12 has by then taken down twice.
[[maybe_unused]] void EndAWaitWithAnOwningTemporary(Task (*form)(std::shared_ptr<int>), Ending ending) {
    auto owner = std::make_shared<int>(7);
    Parked parked;
    parked.Start(form(owner));
    parked.Frames(2);
    parked.End(ending);
    std::fprintf(stderr, "owners left: %ld\n", owner.use_count());
}

TEST(TaskWaitFaultDeathTest, GccTwelveDestroysAnOwningTemporaryOfTheAwaitTwiceWhenTheWaitEndsEarly) {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12 && defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (auto form : {&AggregateTemporaryInTheAwait, &LambdaTemporaryInTheAwait}) {
        for (Ending ending : kEndings) {
            SCOPED_TRACE(Name(ending));
            EXPECT_DEATH(EndAWaitWithAnOwningTemporary(form, ending), "heap-use-after-free");
        }
    }
#else
    GTEST_SKIP() << "shows a fault of g++ 12 and needs AddressSanitizer to see it";
#endif
}

// ---- The engine's waits in the same situations -------------------------------------------------

// What a parked task did: whether it went on after its wait, and on which frame.
struct Outcome {
    bool resumed = false;
    std::uint64_t frame = 0;
    std::string error;
};

Task AwaitAnswer(Scene* scene, PendingPtr<int> request, Outcome* outcome) {
    co_await WaitForAnswer(request);
    *outcome = {true, scene->frameCount(), request ? request->error() : "no request"};
}

Task AwaitMoment(Scene* scene, const Clock& clock, double unixTime, std::shared_ptr<int> owner, Outcome* outcome) {
    co_await WaitUntilMoment(clock, unixTime);
    *outcome = {true, scene->frameCount(), std::to_string(*owner)};
}

Task AwaitCondition(Scene* scene, std::shared_ptr<bool> gate, Outcome* outcome) {
    auto open = WaitUntil([&gate] { return *gate; });
    co_await open;
    *outcome = {true, scene->frameCount(), ""};
}

// The task's copy of `owner` sits in its frame through a wait of each kind; once the wait ends
// early it must be released exactly once, and the task must never go on.
TEST(TaskWaitTest, AWaitEndedEarlyReleasesWhatItHeldOnceAndNeverResumes) {
    for (Ending ending : kEndings) {
        SCOPED_TRACE(Name(ending));
        {
            SCOPED_TRACE("answer");
            Parked parked;
            auto request = MakePending<int>();
            Outcome outcome;
            parked.Start(AwaitAnswer(parked.scene.get(), request, &outcome));
            parked.Frames(3);
            ASSERT_GT(request.use_count(), 1);
            parked.End(ending);
            EXPECT_EQ(request.use_count(), 1);
            request->Resolve(5);
            parked.Frames(3);
            EXPECT_FALSE(outcome.resumed);
        }
        {
            SCOPED_TRACE("wall-clock moment");
            Parked parked;
            ManualClock clock(1000.0);
            auto owner = std::make_shared<int>(7);
            Outcome outcome;
            parked.Start(AwaitMoment(parked.scene.get(), clock, 1060.0, owner, &outcome));
            parked.Frames(3);
            parked.End(ending);
            EXPECT_EQ(owner.use_count(), 1);
            clock.Advance(3600.0);
            parked.Frames(3);
            EXPECT_FALSE(outcome.resumed);
        }
        {
            SCOPED_TRACE("condition");
            Parked parked;
            auto gate = std::make_shared<bool>(false);
            Outcome outcome;
            parked.Start(AwaitCondition(parked.scene.get(), gate, &outcome));
            parked.Frames(3);
            parked.End(ending);
            EXPECT_EQ(gate.use_count(), 1);
            *gate = true;
            parked.Frames(3);
            EXPECT_FALSE(outcome.resumed);
        }
    }
}

struct AnswerCase {
    const char* name;
    // Frames run before the request completes; -1 completes it before the task awaits it.
    int framesBeforeAnswer;
    bool fails;
    std::uint64_t resumeFrame;
    std::string error;
};

TEST(TaskWaitTest, AnAnswerResumesTheTaskOnTheFirstFrameAfterTheRequestCompleted) {
    const AnswerCase cases[] = {
        {"answered before the wait", -1, false, 0, ""},
        {"answered after three frames", 3, false, 4, ""},
        {"failed after two frames", 2, true, 3, kNoNetworkError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parked parked;
        auto request = MakePending<int>();
        auto complete = [&] { c.fails ? request->Reject(kNoNetworkError) : request->Resolve(5); };
        if (c.framesBeforeAnswer < 0) {
            complete();
        }
        Outcome outcome;
        parked.Start(AwaitAnswer(parked.scene.get(), request, &outcome));
        if (c.framesBeforeAnswer >= 0) {
            parked.Frames(c.framesBeforeAnswer);
            EXPECT_FALSE(outcome.resumed);
            complete();
        }
        parked.Frames(2);
        EXPECT_TRUE(outcome.resumed);
        EXPECT_EQ(outcome.frame, c.resumeFrame);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(request.use_count(), 1);
    }
}

TEST(TaskWaitTest, AMissingRequestIsAnErrorAndDoesNotWait) {
    LogCapture log;
    Parked parked;
    Outcome outcome;
    parked.Frames(1);
    parked.Start(AwaitAnswer(parked.scene.get(), nullptr, &outcome));
    EXPECT_TRUE(outcome.resumed);
    EXPECT_EQ(outcome.frame, 1u);
    EXPECT_TRUE(log.Contains("never made"));
}

TEST(TaskWaitTest, AMomentFollowsItsClockWhateverPlayTimeAndPauseDo) {
    Parked parked;
    ManualClock clock(1000.0);
    Outcome outcome;
    parked.Start(AwaitMoment(parked.scene.get(), clock, 1060.0, std::make_shared<int>(1), &outcome));

    // Hours of play time, with the wall clock standing still.
    parked.Frames(5, 3600.0);
    EXPECT_FALSE(outcome.resumed);

    // The app pauses: frames carry no play time while the wall clock runs past the moment.
    parked.scene->BroadcastPause(true);
    parked.Frames(2, 0.0);
    clock.Advance(59.0);
    parked.Frames(2, 0.0);
    EXPECT_FALSE(outcome.resumed);
    clock.Advance(1.0);
    parked.Frames(3, 0.0);
    EXPECT_TRUE(outcome.resumed);
    EXPECT_EQ(outcome.frame, 10u);
}

struct MomentCase {
    const char* name;
    double unixTime;
    std::uint64_t resumeFrame;
    bool logged;
};

TEST(TaskWaitTest, AMomentAlreadyReachedDoesNotWaitAndOneThatIsNotANumberWaitsAFrame) {
    const MomentCase cases[] = {
        {"now", 1000.0, 1, false},
        {"past", 10.0, 1, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Parked parked;
        ManualClock clock(1000.0);
        Outcome outcome;
        parked.Frames(1);
        parked.Start(AwaitMoment(parked.scene.get(), clock, c.unixTime, std::make_shared<int>(1), &outcome));
        parked.Frames(1);
        EXPECT_TRUE(outcome.resumed);
        EXPECT_EQ(outcome.frame, c.resumeFrame);
        EXPECT_EQ(log.Contains("not a number"), c.logged);
    }
}

}  // namespace
