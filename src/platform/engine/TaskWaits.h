#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/engine/Clock.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/Task.h"

// The waits a task can co_await (listed in Task.h). g++ 12 destroys the temporaries of a co_await
// expression a second time when the task is stopped or its owner destroyed during that wait. So
// every awaiter here owns nothing (it is trivially destructible) and, when the task suspends,
// copies what the wait needs into the task's TaskState, which releases it exactly once. The forms
// that would put an owning temporary into the expression fail to compile with a message;
// scripts/check-waits refuses any lambda or braced temporary written inside a co_await, so a
// condition is named before its wait: `auto open = WaitUntil([&] { return ready; }); co_await open;`

// Suspends the awaiting task for play time, or for the next frame when `seconds` is not above zero.
struct TaskWait {
    double seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
TaskWait NextFrame();
// Resumes once `seconds` of play time have passed (see PlayTime.h); zero or less waits for the next frame.
TaskWait Wait(double seconds);

// The engine's side of FramesWait: the condition is copied into the task's state.
void SuspendForFrames(Task::Handle waiting, std::uint64_t frames, double deltaTime, std::function<bool()> changed,
                      const std::uint64_t** passed, bool readsWatched);

// Suspends the awaiting task for a number of frames, or fewer (see WaitFrames).
template <class F>
struct FramesWait {
    std::uint64_t frames = 0;
    double plannedDelta = 0.0;
    F changed;
    // Where the runner writes the frames that passed; set when the task suspends.
    const std::uint64_t* passed = nullptr;
    // `changed` reads only Watched values: it is asked only after WatchedRevision moved.
    bool readsWatched = false;

    bool await_ready() const { return frames == 0; }
    void await_suspend(Task::Handle waiting) {
        SuspendForFrames(waiting, frames, plannedDelta, changed, &passed, readsWatched);
    }
    // The frames that passed: `frames`, or fewer when the wait ended early.
    std::uint64_t await_resume() const { return passed != nullptr ? *passed : frames; }
};

// Resumes after `frames` frames, or on the first of them on which `changed()` holds or the
// frame's delta time differs from `deltaTime`; gives the frames that passed. For motion planned
// ahead at a steady pace: the plan holds until what it was made from changes, and a headless run
// may pass over the frames in between. `changed` is checked once per frame and must own nothing,
// as WaitUntil's condition. Zero frames does not wait.
template <class F>
FramesWait<F> WaitFrames(std::uint64_t frames, double deltaTime, F changed) {
    static_assert(std::is_invocable_r_v<bool, F&>, "WaitFrames needs a condition that takes nothing and returns bool");
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitFrames' condition owns something, which g++ 12 destroys twice when the waiting task is "
                  "stopped: capture by reference instead");
    return FramesWait<F>{frames, deltaTime, changed, nullptr};
}

// The same, for a `changed` that reads nothing but Watched values: it is asked only on a frame
// after one of them changed, so that a task sleeping on it costs its runner nothing meanwhile.
template <class F>
FramesWait<F> WaitFramesUnlessWatched(std::uint64_t frames, double deltaTime, F changed) {
    FramesWait<F> wait = WaitFrames(frames, deltaTime, changed);
    wait.readsWatched = true;
    return wait;
}

// The engine's side of TicksWait: the tick is copied into the task's state.
void SuspendForTicks(Task::Handle waiting, std::uint64_t count, double seconds, std::function<bool()> tick);

// Suspends the awaiting task for a chain of timed waits (see WaitTicks).
template <class F>
struct TicksWait {
    std::uint64_t count = 0;
    double seconds = 0.0;
    F tick;

    bool await_ready() const { return count == 0; }
    void await_suspend(Task::Handle waiting) { SuspendForTicks(waiting, count, seconds, tick); }
    void await_resume() const noexcept {}
};

// Resumes on the very step on which `count` co_await Wait(seconds) in a row would resume after the
// last of them, each counted from the step after the one before ended, whatever the frame times.
// At the end of each but the last, `tick()` is called in the task's turn of that step instead of
// resuming it, and the task resumes there when it returns false. For a countdown that is due only
// when it ends: a headless run passing over frames calls the ticks that end in them when it passes
// over them, so `tick` changes nothing but what the countdown keeps and shows, and returns false
// only when something outside it changed what it counts. It must own nothing, as WaitUntil's
// condition. Zero does not wait; a length not above zero waits for the next frame, once.
template <class F>
TicksWait<F> WaitTicks(std::uint64_t count, double seconds, F tick) {
    static_assert(std::is_invocable_r_v<bool, F&>, "WaitTicks needs a tick that takes nothing and returns bool");
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitTicks' tick owns something, which g++ 12 destroys twice when the waiting task is "
                  "stopped: capture by reference instead");
    return TicksWait<F>{count, seconds, tick};
}

// Suspends the awaiting task until a wall clock reaches a moment.
struct MomentWait {
    // Null for a moment that is not a number, which waits for the next frame.
    const Clock* clock = nullptr;
    double unixTime = 0.0;

    bool await_ready() const;
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Resumes at once if `clock` says `unixTime` has come, else on the first later frame at which it
// does, whatever play time passed and whether the app was paused meanwhile. The clock must outlive
// the wait. A moment that is not a number is logged as an error and waits for the next frame.
MomentWait WaitUntilMoment(const Clock& clock, double unixTime);

// Lets a refused overload's static_assert fire only when that overload is chosen.
template <class>
inline constexpr bool kRefusedWait = false;

// Refused: a temporary clock would be gone long before the moment comes.
template <class C>
    requires(std::derived_from<std::remove_cvref_t<C>, Clock> && !std::is_lvalue_reference_v<C>)
MomentWait WaitUntilMoment(C&&, double) {
    static_assert(kRefusedWait<C>, "WaitUntilMoment needs a clock that outlives the wait (the game's clock), "
                                   "not a temporary one");
    return {};
}

// A request that can say whether it has completed: the backend's Pending<T>, or anything alike.
template <class T>
concept Answerable = requires(const T& request) {
    { request.done() } -> std::same_as<bool>;
};

// The engine's side of AnswerWait: the share of the request is released when the wait ends.
void SuspendForAnswer(Task::Handle waiting, std::shared_ptr<const void> request,
                      bool (*answered)(const void* request));
// Logs that a task waited for no request at all; true, so that it goes on at once.
bool ReportMissingRequest();

// Suspends the awaiting task until a request has completed. It points at the caller's named
// request, which lives in the task's frame for the whole wait.
template <Answerable T>
struct AnswerWait {
    const std::shared_ptr<T>* request = nullptr;

    bool await_ready() const { return *request == nullptr ? ReportMissingRequest() : (*request)->done(); }
    void await_suspend(Task::Handle waiting) const { SuspendForAnswer(waiting, *request, &Answered); }
    void await_resume() const noexcept {}

    static bool Answered(const void* answer) { return static_cast<const T*>(answer)->done(); }
};

// Resumes at once if the request has completed, else on the first later frame on which it has;
// the task then reads the outcome from the request:
// `auto request = backend->Database().Get(path); co_await WaitForAnswer(request);`
// A null request is logged as an error and does not wait.
template <Answerable T>
AnswerWait<T> WaitForAnswer(const std::shared_ptr<T>& request) {
    static_assert(std::is_trivially_destructible_v<AnswerWait<T>>);
    return AnswerWait<T>{&request};
}

// Refused: the outcome is read from the request after the wait, so the request must be named.
template <Answerable T>
AnswerWait<T> WaitForAnswer(std::shared_ptr<T>&&) {
    static_assert(kRefusedWait<T>, "WaitForAnswer needs a named request: `auto request = ...; "
                                   "co_await WaitForAnswer(request);` and then read the answer from it");
    return {};
}

// The engine's side of ConditionWait: the condition is copied into the task's state.
void SuspendUntil(Task::Handle waiting, std::function<bool()> condition);

// Suspends the awaiting task until a condition holds.
template <class F>
struct ConditionWait {
    F condition;

    bool await_ready() {
        if constexpr (std::is_pointer_v<F>) {
            if (condition == nullptr) {
                return true;
            }
        }
        return condition();
    }
    void await_suspend(Task::Handle waiting) { SuspendUntil(waiting, condition); }
    void await_resume() const noexcept {}
};

// Resumes at once if the condition holds, else on the first later frame on which it does (checked
// once per frame). The condition must own nothing: capture by reference or plain values. A null
// function pointer counts as holding.
template <class F>
ConditionWait<F> WaitUntil(F condition) {
    static_assert(std::is_invocable_r_v<bool, F&>, "WaitUntil needs a condition that takes nothing and returns bool");
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitUntil's condition owns something (a captured shared_ptr, string or std::function), which "
                  "g++ 12 destroys twice when the waiting task is stopped: capture by reference instead, and "
                  "wait for a backend request with WaitForAnswer(request)");
    return ConditionWait<F>{condition};
}

static_assert(std::is_trivially_destructible_v<TaskWait>);
static_assert(std::is_trivially_destructible_v<MomentWait>);
