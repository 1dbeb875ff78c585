#include "platform/engine/TaskRunner.h"

#include <algorithm>
#include <exception>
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

void TaskRunner::Step(std::uint64_t frame, double deltaTime) {
    ++busy;
    // Tasks started during this step are appended and skipped: they suspended in this frame.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        std::shared_ptr<TaskState> state = tasks[i];
        if (state->finished || state->running || state->suspendedIn >= frame) {
            continue;
        }
        bool due = false;
        switch (state->wait) {
        case TaskState::Wait::NextFrame:
            due = true;
            break;
        case TaskState::Wait::Time:
            state->remaining -= deltaTime;
            due = state->remaining <= kPlayTimeTolerance;
            break;
        case TaskState::Wait::Until:
            due = !state->until || state->until();
            break;
        case TaskState::Wait::Answer:
            due = state->answered(state->answer.get());
            break;
        case TaskState::Wait::Moment:
            due = state->clock->UnixTime() >= state->moment;
            break;
        case TaskState::Wait::None:
            break;
        }
        if (due && !state->finished) {
            Resume(*state);
        }
    }
    --busy;
    RemoveFinished();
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
