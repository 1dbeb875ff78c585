/*
 * Fills in the shared TaskState when a coroutine suspends, so that TaskRunner can tell when to
 * resume it. Each suspend path goes through BeginWait, writes the fields of its kind of wait, then
 * calls Began, which makes the runner look at its tasks again. Began has to come last, because for
 * timed waits the runner derives the due time from `remaining` at that moment.
 */
#include "platform/engine/TaskWaits.h"

#include <cmath>
#include <utility>

#include "platform/engine/FrameCounter.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskRunner.h"

namespace {

// Records where the task waits and from which frame on it may be resumed.
TaskState& BeginWait(Task::Handle waiting, TaskState::Wait kind) {
    TaskState* state = waiting.promise().state;
    // Must precede the assignments below: it resets the kind to None and releases the previous
    // wait's callbacks.
    state->EndWait();
    state->wait = kind;
    // The coroutine that suspended, possibly nested, so the runner resumes it directly and not the
    // root.
    state->resumePoint = waiting;
    state->suspendedIn = FrameCounter::Current();
    return *state;
}

// Tells the runner, once the wait's state is filled in.
void Began(TaskState& state) {
    if (state.runner != nullptr) {
        state.runner->WaitBegan(state);
    }
}

}  // namespace

void TaskWait::await_suspend(Task::Handle waiting) const {
    // NaN fails this comparison too, so it waits for the next frame like zero or a negative
    // length.
    if (seconds > 0.0) {
        TaskState& state = BeginWait(waiting, TaskState::Wait::Time);
        state.remaining = seconds;
        Began(state);
    } else {
        Began(BeginWait(waiting, TaskState::Wait::NextFrame));
    }
}

TaskWait NextFrame() {
    return {0.0};
}

TaskWait Wait(double seconds) {
    return {seconds};
}

bool MomentWait::await_ready() const {
    // A moment already reached does not suspend at all; a null clock does, until the next frame.
    return clock != nullptr && clock->UnixTime() >= unixTime;
}

void MomentWait::await_suspend(Task::Handle waiting) const {
    if (clock == nullptr) {
        Began(BeginWait(waiting, TaskState::Wait::NextFrame));
        return;
    }
    TaskState& state = BeginWait(waiting, TaskState::Wait::Moment);
    state.clock = clock;
    state.moment = unixTime;
    Began(state);
}

MomentWait WaitUntilMoment(const Clock& clock, double unixTime) {
    if (std::isnan(unixTime)) {
        Log::Get().error("A task waited for a wall-clock moment that is not a number; it goes on next frame");
        return {nullptr, 0.0};
    }
    // Only the address is kept, so the clock must outlive the wait.
    return {&clock, unixTime};
}

void SuspendForAnswer(Task::Handle waiting, std::shared_ptr<const void> request,
                      bool (*answered)(const void* request)) {
    TaskState& state = BeginWait(waiting, TaskState::Wait::Answer);
    state.answer = std::move(request);
    state.answered = answered;
    Began(state);
}

bool ReportMissingRequest() {
    Log::Get().error("A task waited for the answer to a request that was never made; it goes on at once");
    return true;
}

void SuspendUntil(Task::Handle waiting, std::function<bool()> condition) {
    TaskState& state = BeginWait(waiting, TaskState::Wait::Until);
    state.until = std::move(condition);
    Began(state);
}

void SuspendForFrames(Task::Handle waiting, std::uint64_t frames, double deltaTime, std::function<bool()> changed,
                      const std::uint64_t** passed, bool readsWatched) {
    TaskState& state = BeginWait(waiting, TaskState::Wait::Frames);
    state.frames = frames;
    state.changed = std::move(changed);
    // Tests the stored function, since the parameter has been moved from; without a condition the
    // flag stays false.
    state.changedReadsWatched = readsWatched && state.changed;
    state.plannedDelta = deltaTime;
    // The caller reads this through `passed` after resuming, which works because EndWait leaves it
    // alone. Counted from step 10, a wait ended early at step 12 yields 2.
    state.framesPassed = 0;
    *passed = &state.framesPassed;
    Began(state);
}

void SuspendForTicks(Task::Handle waiting, std::uint64_t count, double seconds, std::function<bool()> tick) {
    if (!(seconds > 0.0)) {
        // As Wait: a length that is not above zero waits for the next frame, once for the chain.
        Began(BeginWait(waiting, TaskState::Wait::NextFrame));
        return;
    }
    TaskState& state = BeginWait(waiting, TaskState::Wait::Ticks);
    state.remaining = seconds;
    state.tickSeconds = seconds;
    // `count` must be at least 1, or this wraps. With 3 ticks of 0.5 seconds, `tick` runs at about
    // 0.5 and 1.0, and the task resumes at about 1.5.
    state.ticksLeft = count - 1;
    state.tick = std::move(tick);
    // Worked out again: the steps a tick lasts belong to this chain's length.
    state.tickDelta = -1.0;
    Began(state);
}
