#pragma once

#include <functional>

#include "platform/engine/PlayTime.h"
#include "platform/engine/Task.h"

// Suspends the awaiting task until a condition of its runner's next steps holds.
struct TaskWait {
    TaskState::Wait kind;
    double seconds = 0.0;
    std::function<bool()> until;

    bool await_ready() const;
    void await_suspend(Task::Handle waiting);
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
TaskWait NextFrame();
// Resumes once `seconds` of play time have passed (see PlayTime.h); zero or less waits for the next frame.
TaskWait Wait(double seconds);
// Resumes at once if the condition holds, else on the first later frame on which it does
// (checked once per frame). g++ 12 destroys a capturing lambda written inside the co_await
// expression twice when the task is stopped during the wait, so build the wait first:
// `TaskWait answered = WaitUntil([request] { return request->done(); }); co_await answered;`
TaskWait WaitUntil(std::function<bool()> condition);
