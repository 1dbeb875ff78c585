#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/Watched.h"

class Clock;

// The tasks of one owner (every Controller has one; so has each Scene). Start runs a task at once
// up to its first wait; Step resumes the due ones once per frame, in the order they were started.
// Destroying the runner destroys its tasks' coroutine frames without resuming them.
// A step looks at its tasks only when one may be due: timed waits are kept with the step (or
// about the play time) they end on, so a frame of nothing but time passing costs a few compares.
class TaskRunner {
public:
    // What the coming steps hold, when each of them lasts the same delta time.
    struct Outlook {
        // Steps from the next one on before one that resumes a task: 0 when the next one may.
        std::uint64_t idleSteps = std::numeric_limits<std::uint64_t>::max();
        // The earliest wall-clock moment a task waits for, and on which clock; none when null.
        const Clock* momentClock = nullptr;
        double moment = 0.0;
    };

    TaskRunner() = default;
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;
    ~TaskRunner();

    TaskHandle Start(Task task);
    void StopAll();
    // Tasks started and not yet ended.
    std::size_t runningCount() const;
    // No task at all: stepping it changes nothing.
    bool empty() const { return tasks.empty(); }

    // Resumes the tasks whose wait is over; `frame` is FrameCounter's number of this frame.
    // A step that the last look at the tasks found nothing due in is only counted.
    void Step(std::uint64_t frame, double deltaTime) {
        if (deltaTime == delta && steps + 1 < quietBefore && WatchesHold()) {
            ++steps;
            ++unclockedSteps;
            return;
        }
        StepTasks(frame, deltaTime);
    }
    // What the next steps hold if each lasts deltaTime. A wait for a moment is reported with its
    // clock instead, since only the caller knows how that clock moves.
    Outlook Look(double deltaTime) {
        if (!dirty && deltaTime == delta && !pollsMore && nextDueAbout == std::numeric_limits<double>::infinity() &&
            (framesWaits.empty() || (framesWatchOnly && WatchesHold()))) {
            // What the last look found still holds, and no frame wait's condition can have come true.
            return KeptOutlook();
        }
        return LookAtTasks(deltaTime);
    }
    // Counts `steps` steps of deltaTime that resume nothing, as Step would have counted them; the
    // caller has made sure with Look that none is due (a moment wait it checked itself).
    void Skip(std::uint64_t count, double deltaTime) {
        if (count != 0 && deltaTime == delta && quietBefore > steps && count < quietBefore - steps) {
            steps += count;
            unclockedSteps += count;
            return;
        }
        SkipTasks(count, deltaTime);
    }

    // The play time this runner has stepped through, within rounding once steps were skipped;
    // timed waits are looked at closely against it and counted step by step.
    double playClock() const { return clock + static_cast<double>(unclockedSteps) * delta; }
    // Steps run (and skipped) so far.
    std::uint64_t stepCount() const { return steps; }
    // The engine's side of every wait: one of this runner's tasks has just begun it.
    void WaitBegan(TaskState& state);

private:
    friend class TaskHandle;
    void Stop(TaskState& state);
    void Resume(TaskState& state);
    void Finish(TaskState& state);
    void RemoveFinished();
    // Whether the next step can leave every task alone.
    bool Quiet(double deltaTime) const;
    // Whether a task's wait is over at this step.
    bool Due(TaskState& state, double deltaTime);
    // Starts counting a timed wait from the step after `step`.
    void BeginCounting(TaskState& state, std::uint64_t step);
    // Takes the deltas of the steps up to `upTo` off a timed wait.
    void CatchUp(TaskState& state, std::uint64_t upTo) const;
    // Steps of `delta` after the current one until a timed wait (or a chain's tick) ends.
    std::uint64_t StepsToEnd(const TaskState& state, double delta) const;
    // Steps of `delta` a whole tick of a chain lasts, kept with the chain.
    std::uint64_t TickSteps(TaskState& state, double delta) const;
    // The step a chain ends on when its tick under way ends on `tickEnd` and each step lasts `delta`.
    std::uint64_t ChainEnd(TaskState& state, std::uint64_t tickEnd, double delta) const;
    // A chain's tick under way ended at this step: true when the task resumes now.
    bool TickEnds(TaskState& state);
    // Carries out the ticks of a chain that ended in steps passed over, up to the current step.
    void PassTicks(TaskState& state);
    // The steps of a new delta time begin: every timed wait is brought up to the last one.
    void NewDelta(double deltaTime);
    void StepTasks(std::uint64_t frame, double deltaTime);
    Outlook LookAtTasks(double deltaTime);
    // The outlook the last look at the tasks found, from the steps taken since.
    Outlook KeptOutlook() const {
        Outlook outlook;
        if (nextResumeStep != std::numeric_limits<std::uint64_t>::max()) {
            outlook.idleSteps = nextResumeStep > steps ? nextResumeStep - steps - 1 : 0;
        }
        outlook.momentClock = momentClock;
        outlook.moment = moment;
        return outlook;
    }
    void SkipTasks(std::uint64_t count, double deltaTime);
    void Summarise();
    // The first step that must look at the tasks, from what Summarise found: before it, nothing is
    // polled, no known wait ends and no frame wait has a condition but on Watched values (which
    // WatchesHold answers for). 0 when every step must.
    std::uint64_t QuietBefore() const;
    // The last look no longer holds.
    void Unsettle() {
        dirty = true;
        quietBefore = 0;
    }
    // No frame wait's condition can hold: none has one, or each reads only Watched values and all
    // were found false since the last of them changed.
    bool WatchesHold() const { return !asksWatched || WatchedRevision::Now() == watchedHeldAt; }
    // Adds the steps only counted to the clock.
    void SettleClock();
    void AddToClock(double deltaTime);

    std::vector<std::shared_ptr<TaskState>> tasks;
    // Nesting of Step and Resume; the list is only compacted when nothing of it runs.
    int busy = 0;

    std::uint64_t steps = 0;
    double clock = 0.0;
    double clockError = 0.0;
    // The delta time of the latest steps; the timed waits count steps of it lazily.
    double delta = -1.0;
    // What the last look at every task found: any wait checked every frame, the first step a
    // known wait ends on, the earliest end of the others in play time, the frame waits to watch.
    bool dirty = false;
    bool polled = false;
    // Any wait checked every frame other than a moment's, and the earliest moment waited for.
    bool pollsMore = false;
    const Clock* momentClock = nullptr;
    double moment = 0.0;
    std::uint64_t nextDueStep = std::numeric_limits<std::uint64_t>::max();
    // The first step a task resumes on: nextDueStep but for the ticks chains of waits do themselves.
    std::uint64_t nextResumeStep = std::numeric_limits<std::uint64_t>::max();
    double nextDueAbout = std::numeric_limits<double>::infinity();
    std::vector<TaskState*> framesWaits;
    std::uint64_t quietBefore = 0;
    // Whether every frame wait's condition reads only Watched values, whether there is any such
    // condition, and the WatchedRevision at which all of them were last found false.
    bool framesWatchOnly = true;
    bool asksWatched = false;
    std::uint64_t watchedHeldAt = std::numeric_limits<std::uint64_t>::max();
    // Steps counted but not yet added to the clock, each of `delta`.
    std::uint64_t unclockedSteps = 0;
};
