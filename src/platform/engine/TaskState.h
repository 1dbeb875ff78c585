#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

class Clock;
class TaskRunner;

// The bookkeeping of one started task, shared by every task it awaits in turn: what it waits
// for and where to resume it. Owned by its TaskRunner; game code never touches it.
// A wait's state lives here, not in the awaiter: whatever a wait owns is released exactly once,
// when the wait ends or the task is destroyed.
struct TaskState {
    enum class Wait { None, NextFrame, Time, Frames, Until, Answer, Moment, Ticks };

    TaskRunner* runner = nullptr;
    // The outermost coroutine frame; destroying it destroys the nested ones.
    std::coroutine_handle<> root;
    // The innermost coroutine, suspended on a wait.
    std::coroutine_handle<> resumePoint;
    Wait wait = Wait::None;
    // Time and Ticks (for the tick under way): play time still to wait, with the deltas of the runner's steps up to `counted` taken
    // off (frame by frame, in order, as they came); the later ones are taken off when looked at.
    double remaining = 0.0;
    // Time and Ticks (its tick under way): about the runner's play time at which the wait ends,
    // never later than it does.
    double dueAbout = 0.0;
    // Time, Ticks and Frames: the runner's step up to which the wait is counted, and whether the first
    // step that counts for it has been seen (steps of the frame it suspended in do not count).
    std::uint64_t counted = 0;
    bool counting = false;
    // Time and Ticks (its tick under way): the step on which it ends if every step lasts the
    // runner's delta time; 0 when not worked out.
    std::uint64_t dueStep = 0;
    // Ticks: a chain of waits of `tickSeconds` each, of which `ticksLeft` follow the one under way;
    // `tick` is called at the end of each but the last instead of resuming, and ends the chain
    // there by returning false. `tickSteps` is how many steps of `tickDelta` a whole one lasts.
    double tickSeconds = 0.0;
    std::uint64_t ticksLeft = 0;
    std::function<bool()> tick;
    std::uint64_t tickSteps = 0;
    double tickDelta = -1.0;
    // Frames: steps still to wait when it suspended, then the step on which it ends; it ends early
    // on the first step at which `changed` holds or the frame's delta time differs from plannedDelta.
    std::uint64_t frames = 0;
    std::function<bool()> changed;
    // `changed` reads only Watched values: it cannot hold before WatchedRevision moves.
    bool changedReadsWatched = false;
    double plannedDelta = 0.0;
    // Frames: the steps that passed when it resumed.
    std::uint64_t framesPassed = 0;
    // Until: the condition, checked once per frame.
    std::function<bool()> until;
    // Answer: a share of the awaited request, and how to ask it whether it is done.
    std::shared_ptr<const void> answer;
    bool (*answered)(const void* answer) = nullptr;
    // Moment: the clock named by the wait and the Unix time it waits for.
    const Clock* clock = nullptr;
    double moment = 0.0;
    // Frame in which the task suspended; it is not resumed again in that frame.
    std::uint64_t suspendedIn = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;

    // Forgets the current wait and releases what it holds.
    void EndWait() {
        wait = Wait::None;
        until = nullptr;
        answer.reset();
        answered = nullptr;
        clock = nullptr;
        changed = nullptr;
        changedReadsWatched = false;
        tick = nullptr;
        ticksLeft = 0;
        counting = false;
        dueStep = 0;
    }
};
