#include "platform/engine/TaskRunner.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "platform/engine/Clock.h"
#include "platform/engine/FrameCounter.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayTime.h"

TaskRunner::~TaskRunner() {
    StopAll();
    for (auto& state : tasks) {
        state->runner = nullptr;
    }
}

TaskHandle TaskRunner::Start(Task task) {
    if (!task.valid()) {
        Log::Get().error("A task that was moved from or never made cannot be started");
        return {};
    }
    auto state = std::make_shared<TaskState>();
    state->runner = this;
    Task::Handle root = task.Release();
    root.promise().state = state.get();
    state->root = root;
    state->resumePoint = root;
    state->suspendedIn = FrameCounter::Current();
    tasks.push_back(state);
    TaskHandle handle(state);
    Resume(*state);
    RemoveFinished();
    return handle;
}

void TaskRunner::StopAll() {
    // Copies: a stopped task's destructors may start or stop other tasks of this runner.
    auto current = tasks;
    for (auto& state : current) {
        Stop(*state);
    }
    RemoveFinished();
}

std::size_t TaskRunner::runningCount() const {
    return static_cast<std::size_t>(std::count_if(tasks.begin(), tasks.end(), [](const auto& state) {
        return !state->finished && !state->stopRequested;
    }));
}

namespace {

// A timed wait is looked at closely once its end is this near in the runner's play time; far
// more than the rounding of the play-time sum, which the exact count decides.
constexpr double kNearEnough = 1e-3;

bool Timed(const TaskState& state) {
    return state.wait == TaskState::Wait::Time || state.wait == TaskState::Wait::Ticks;
}

bool Counted(const TaskState& state) {
    return Timed(state) || state.wait == TaskState::Wait::Frames;
}

// A step count that saturates instead of wrapping: "never" stays never.
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t Times(std::uint64_t count, std::uint64_t each) {
    if (count != 0 && each > std::numeric_limits<std::uint64_t>::max() / count) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return count * each;
}

// Steps of `delta` until `left` seconds are over, each taking its delta off first and then
// comparing, as Due does; never for a delta that is not above zero.
std::uint64_t StepsFor(double left, double delta) {
    if (!(delta > 0.0)) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    std::uint64_t count = 0;
    do {
        left -= delta;
        ++count;
    } while (left > kPlayTimeTolerance);
    return count;
}

// After a tick ran: false when the tick stopped its own task or the task waits for something else.
bool StillChained(const TaskState& state) {
    return !state.finished && state.wait == TaskState::Wait::Ticks;
}

// The chain's next wait begins, counted from the step after `endedOn`, as the next Wait would be.
void BeginNextTick(TaskState& state, std::uint64_t endedOn) {
    --state.ticksLeft;
    state.remaining = state.tickSeconds;
    state.counted = endedOn;
}

}  // namespace

void TaskRunner::WaitBegan(TaskState& state) {
    Unsettle();
    if (Timed(state)) {
        SettleClock();
        state.dueAbout = clock + state.remaining;
    }
}

void TaskRunner::SettleClock() {
    if (unclockedSteps > 0) {
        // At once, as Skip adds its steps.
        AddToClock(static_cast<double>(std::exchange(unclockedSteps, 0)) * delta);
    }
}

void TaskRunner::AddToClock(double deltaTime) {
    // Compensated, so that hours of frames leave the sum as exact as one frame.
    double y = deltaTime - clockError;
    double sum = clock + y;
    clockError = (sum - clock) - y;
    clock = sum;
}

void TaskRunner::BeginCounting(TaskState& state, std::uint64_t step) {
    state.counting = true;
    state.counted = step;
    if (state.wait == TaskState::Wait::Frames) {
        state.dueStep = step + state.frames;
    }
}

void TaskRunner::CatchUp(TaskState& state, std::uint64_t upTo) const {
    // Every step after `counted` lasted `delta`: NewDelta brings each wait up to date first.
    for (; state.counted < upTo; ++state.counted) {
        state.remaining -= delta;
    }
}

std::uint64_t TaskRunner::StepsToEnd(const TaskState& state, double stepDelta) const {
    return StepsFor(state.remaining, stepDelta);
}

std::uint64_t TaskRunner::TickSteps(TaskState& state, double stepDelta) const {
    if (state.tickDelta != stepDelta) {
        state.tickDelta = stepDelta;
        state.tickSteps = StepsFor(state.tickSeconds, stepDelta);
    }
    return state.tickSteps;
}

std::uint64_t TaskRunner::ChainEnd(TaskState& state, std::uint64_t tickEnd, double stepDelta) const {
    // A tick that begins afresh lasts the same steps as every other one at a steady delta.
    return Plus(tickEnd, Times(state.ticksLeft, TickSteps(state, stepDelta)));
}

bool TaskRunner::TickEnds(TaskState& state) {
    if (state.ticksLeft == 0 || !state.tick) {
        return true;
    }
    std::function<bool()> tick = state.tick;
    if (!tick()) {
        return true;
    }
    if (!StillChained(state)) {
        return false;
    }
    BeginNextTick(state, steps);
    state.dueAbout = clock + state.tickSeconds;
    state.dueStep = delta > 0.0 ? Plus(steps, TickSteps(state, delta)) : 0;
    Unsettle();
    return false;
}

void TaskRunner::PassTicks(TaskState& state) {
    if (state.dueStep > steps) {
        // The tick under way ends later, on the step worked out at this very delta.
        return;
    }
    // Held here: a tick that stops its own task must not destroy itself while it runs.
    const std::function<bool()> tick = state.tick;
    // Every step after `counted` lasted `delta`, the skipped ones included.
    while (state.counted < steps) {
        // A tick begun afresh lasts the steps of every other whole one.
        const std::uint64_t toEnd =
            state.remaining == state.tickSeconds ? TickSteps(state, delta) : StepsToEnd(state, delta);
        const std::uint64_t end = Plus(state.counted, toEnd);
        if (end > steps) {
            CatchUp(state, steps);
            break;
        }
        const bool ticking = state.ticksLeft != 0 && tick;
        if (!ticking || !tick()) {
            if (ticking) {
                Log::Get().error("A chain of timed waits ended early in frames passed over; it goes on late");
            }
            if (!StillChained(state)) {
                return;
            }
            // Left due: the next step resumes it.
            state.counted = end;
            state.ticksLeft = 0;
            state.remaining = 0.0;
            state.dueStep = 0;
            state.dueAbout = clock;
            return;
        }
        if (!StillChained(state)) {
            return;
        }
        BeginNextTick(state, end);
    }
    state.dueAbout = clock + state.remaining;
    state.dueStep = delta > 0.0 ? Plus(steps, StepsToEnd(state, delta)) : 0;
}

void TaskRunner::NewDelta(double deltaTime) {
    for (auto& state : tasks) {
        if (!state->finished && Timed(*state) && state->counting) {
            CatchUp(*state, steps - 1);
            state->dueStep = 0;
        }
    }
    delta = deltaTime;
    Unsettle();
}

bool TaskRunner::Quiet(double deltaTime) const {
    if (dirty || polled || steps >= nextDueStep || clock + kNearEnough >= nextDueAbout) {
        return false;
    }
    for (const TaskState* state : framesWaits) {
        if (deltaTime != state->plannedDelta || (state->changed && state->changed())) {
            return false;
        }
    }
    return true;
}

bool TaskRunner::Due(TaskState& state, double deltaTime) {
    if (Counted(state) && !state.counting) {
        BeginCounting(state, steps - 1);
    }
    switch (state.wait) {
    case TaskState::Wait::NextFrame:
        return true;
    case TaskState::Wait::Time:
        if (state.dueStep != 0) {
            return steps >= state.dueStep;
        }
        if (state.dueAbout - clock > kNearEnough) {
            return false;
        }
        CatchUp(state, steps);
        if (state.remaining <= kPlayTimeTolerance) {
            return true;
        }
        state.dueStep = Plus(steps, StepsToEnd(state, delta));
        return false;
    case TaskState::Wait::Ticks:
        if (state.dueStep != 0) {
            if (steps < state.dueStep) {
                return false;
            }
        } else {
            if (state.dueAbout - clock > kNearEnough) {
                return false;
            }
            CatchUp(state, steps);
            if (state.remaining > kPlayTimeTolerance) {
                state.dueStep = Plus(steps, StepsToEnd(state, delta));
                return false;
            }
        }
        return TickEnds(state);
    case TaskState::Wait::Frames:
        if (steps >= state.dueStep || deltaTime != state.plannedDelta || (state.changed && state.changed())) {
            state.framesPassed = steps - state.counted;
            return true;
        }
        return false;
    case TaskState::Wait::Until:
        return !state.until || state.until();
    case TaskState::Wait::Answer:
        return state.answered(state.answer.get());
    case TaskState::Wait::Moment:
        return state.clock->UnixTime() >= state.moment;
    case TaskState::Wait::None:
        break;
    }
    return false;
}

void TaskRunner::Summarise() {
    SettleClock();
    polled = false;
    pollsMore = false;
    momentClock = nullptr;
    nextDueStep = std::numeric_limits<std::uint64_t>::max();
    nextResumeStep = std::numeric_limits<std::uint64_t>::max();
    nextDueAbout = std::numeric_limits<double>::infinity();
    framesWaits.clear();
    for (const auto& state : tasks) {
        if (state->finished) {
            continue;
        }
        switch (state->wait) {
        case TaskState::Wait::Time:
        case TaskState::Wait::Ticks:
            if (!state->counting) {
                polled = true;
            } else if (state->dueStep != 0) {
                nextDueStep = std::min(nextDueStep, state->dueStep);
                const std::uint64_t resume = state->wait == TaskState::Wait::Ticks
                                                 ? ChainEnd(*state, state->dueStep, delta)
                                                 : state->dueStep;
                nextResumeStep = std::min(nextResumeStep, resume);
            } else {
                nextDueAbout = std::min(nextDueAbout, state->dueAbout);
            }
            break;
        case TaskState::Wait::Frames:
            if (!state->counting) {
                polled = true;
            } else {
                nextDueStep = std::min(nextDueStep, state->dueStep);
                nextResumeStep = std::min(nextResumeStep, state->dueStep);
                framesWaits.push_back(state.get());
            }
            break;
        case TaskState::Wait::Moment:
            polled = true;
            if (momentClock == nullptr || state->moment < moment) {
                momentClock = state->clock;
                moment = state->moment;
            }
            break;
        default:
            polled = true;
            pollsMore = true;
            break;
        }
        if (!state->counting && Counted(*state)) {
            pollsMore = true;
        }
    }
    dirty = false;
    // Conditions that read only Watched values need not be asked again until one of them changes.
    framesWatchOnly = std::all_of(framesWaits.begin(), framesWaits.end(), [](const TaskState* state) {
        return !state->changed || state->changedReadsWatched;
    });
    asksWatched = framesWatchOnly && std::any_of(framesWaits.begin(), framesWaits.end(), [](const TaskState* state) {
                      return static_cast<bool>(state->changed);
                  });
    const bool held = asksWatched && std::none_of(framesWaits.begin(), framesWaits.end(), [](const TaskState* state) {
                          return state->changed && state->changed();
                      });
    watchedHeldAt = held ? WatchedRevision::Now() : std::numeric_limits<std::uint64_t>::max();
    quietBefore = QuietBefore();
}

std::uint64_t TaskRunner::QuietBefore() const {
    if (polled || !(delta > 0.0)) {
        return 0;
    }
    for (const TaskState* state : framesWaits) {
        if ((state->changed && !state->changedReadsWatched) || state->plannedDelta != delta) {
            return 0;
        }
    }
    std::uint64_t before = nextDueStep;
    if (nextDueAbout != std::numeric_limits<double>::infinity()) {
        // Quiet while the clock stays short of the end by the margin; a step less than that, for
        // the rounding of the clock's sum.
        const double room = (nextDueAbout - kNearEnough - clock) / delta;
        if (!(room >= 2.0)) {
            return 0;
        }
        if (room < static_cast<double>(std::numeric_limits<std::uint64_t>::max() / 2)) {
            before = std::min(before, Plus(steps, static_cast<std::uint64_t>(room) - 1));
        }
    }
    return before;
}

void TaskRunner::StepTasks(std::uint64_t frame, double deltaTime) {
    SettleClock();
    ++steps;
    if (deltaTime != delta) {
        NewDelta(deltaTime);
    }
    AddToClock(deltaTime);
    if (Quiet(deltaTime)) {
        if (asksWatched) {
            // Every condition was asked just now and none holds.
            watchedHeldAt = WatchedRevision::Now();
        }
        return;
    }
    ++busy;
    // Tasks started during this step are appended and skipped: they suspended in this frame.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        std::shared_ptr<TaskState> state = tasks[i];
        if (state->finished || state->running || state->suspendedIn >= frame) {
            continue;
        }
        if (Due(*state, deltaTime) && !state->finished) {
            Resume(*state);
        }
    }
    --busy;
    RemoveFinished();
    Summarise();
}

TaskRunner::Outlook TaskRunner::LookAtTasks(double deltaTime) {
    Outlook outlook;
    const bool sameDelta = deltaTime == delta;
    if (!dirty && sameDelta && !pollsMore && nextDueAbout == std::numeric_limits<double>::infinity()) {
        // What the last step's look found still holds.
        for (const TaskState* state : framesWaits) {
            if (state->changed && state->changed()) {
                outlook.idleSteps = 0;
                return outlook;
            }
        }
        return KeptOutlook();
    }
    for (const auto& state : tasks) {
        if (state->finished) {
            continue;
        }
        std::uint64_t ahead = 0;
        switch (state->wait) {
        case TaskState::Wait::Time:
            if (!state->counting) {
                ahead = StepsToEnd(*state, deltaTime);
            } else if (sameDelta && state->dueStep != 0) {
                ahead = state->dueStep - steps;
            } else {
                CatchUp(*state, steps);
                ahead = StepsToEnd(*state, deltaTime);
                if (sameDelta) {
                    state->dueStep = steps + ahead;
                }
            }
            break;
        case TaskState::Wait::Ticks: {
            // The ticks on the way are the runner's own work: only the chain's end is due.
            std::uint64_t toTick = 0;
            if (!state->counting) {
                toTick = StepsToEnd(*state, deltaTime);
            } else if (sameDelta && state->dueStep != 0) {
                toTick = state->dueStep > steps ? state->dueStep - steps : 0;
            } else {
                CatchUp(*state, steps);
                toTick = StepsToEnd(*state, deltaTime);
                if (sameDelta) {
                    state->dueStep = Plus(steps, toTick);
                }
            }
            ahead = toTick == 0 ? 0 : ChainEnd(*state, toTick, deltaTime);
            break;
        }
        case TaskState::Wait::Frames:
            if (deltaTime != state->plannedDelta || (state->changed && state->changed())) {
                ahead = 1;
            } else {
                ahead = state->counting ? state->dueStep - steps : state->frames;
            }
            break;
        case TaskState::Wait::Moment:
            if (outlook.momentClock == nullptr || state->moment < outlook.moment) {
                outlook.momentClock = state->clock;
                outlook.moment = state->moment;
            }
            continue;
        default:
            ahead = 1;
            break;
        }
        outlook.idleSteps = std::min(outlook.idleSteps, ahead == 0 ? 0 : ahead - 1);
    }
    if (sameDelta && busy == 0) {
        // The ends worked out above serve the next steps and looks.
        Summarise();
    }
    return outlook;
}

void TaskRunner::SkipTasks(std::uint64_t count, double deltaTime) {
    if (count == 0) {
        return;
    }
    SettleClock();
    // What the last look found still holds after steps that resume nothing, unless a wait began
    // counting, the delta changed or a chain's tick ended in them: looked at again only then.
    bool changed = false;
    for (auto& state : tasks) {
        if (!state->finished && Counted(*state) && !state->counting) {
            BeginCounting(*state, steps);
            changed = true;
        }
    }
    if (deltaTime != delta) {
        ++steps;
        NewDelta(deltaTime);
        --steps;
    }
    steps += count;
    // At once: the runner's clock only says when to look closely at a timed wait (with a margin
    // far above any rounding), and the waits themselves count the steps' deltas one by one.
    AddToClock(static_cast<double>(count) * deltaTime);
    // The ticks of chained waits that ended in the skipped steps are done now, in start order.
    ++busy;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        TaskState& state = *tasks[i];
        if (!state.finished && state.wait == TaskState::Wait::Ticks && state.counting && state.dueStep <= steps) {
            // Held: a tick may start or stop tasks of this runner.
            std::shared_ptr<TaskState> held = tasks[i];
            PassTicks(state);
            changed = true;
        }
    }
    --busy;
    RemoveFinished();
    if (changed) {
        Unsettle();
    }
}

void TaskRunner::Stop(TaskState& state) {
    if (state.finished) {
        return;
    }
    if (state.running) {
        // Its frame is executing: it is destroyed as soon as it suspends.
        state.stopRequested = true;
        return;
    }
    Finish(state);
    RemoveFinished();
}

void TaskRunner::Resume(TaskState& state) {
    state.EndWait();
    state.running = true;
    ++busy;
    state.resumePoint.resume();
    --busy;
    state.running = false;
    auto root = Task::Handle::from_address(state.root.address());
    if (root.done()) {
        if (auto error = root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Get().error("A task ended with an error: {0}", e.what());
            } catch (...) {
                Log::Get().error("A task ended with an unknown error");
            }
        }
        Finish(state);
    } else if (state.stopRequested) {
        Finish(state);
    }
}

void TaskRunner::Finish(TaskState& state) {
    Unsettle();
    state.finished = true;
    state.EndWait();
    auto root = std::exchange(state.root, {});
    if (root) {
        // Runs the destructors of the task's locals, which may call back into this runner.
        root.destroy();
    }
}

void TaskRunner::RemoveFinished() {
    if (busy > 0) {
        return;
    }
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const auto& state) { return state->finished; }),
                tasks.end());
}
