#include "platform/engine/TaskWaits.h"

#include <utility>

#include "platform/engine/FrameCounter.h"

bool TaskWait::await_ready() const {
    return kind == TaskState::Wait::Until && (!until || until());
}

void TaskWait::await_suspend(Task::Handle waiting) {
    TaskState* state = waiting.promise().state;
    state->wait = kind;
    state->remaining = seconds;
    state->until = std::move(until);
    state->resumePoint = waiting;
    state->suspendedIn = FrameCounter::Current();
}

TaskWait NextFrame() {
    return {TaskState::Wait::NextFrame, 0.0, nullptr};
}

TaskWait Wait(double seconds) {
    if (!(seconds > 0.0)) {
        return NextFrame();
    }
    return {TaskState::Wait::Time, seconds, nullptr};
}

TaskWait WaitUntil(std::function<bool()> condition) {
    return {TaskState::Wait::Until, 0.0, std::move(condition)};
}
