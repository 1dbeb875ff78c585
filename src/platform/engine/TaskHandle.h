#pragma once

#include <memory>

#include "platform/engine/TaskState.h"

// Names one started task so that it can be stopped; it does not keep the task alive.
class TaskHandle {
public:
    TaskHandle() = default;

    // Ends the task where it waits, without resuming it. A task that stops itself ends at its next wait.
    void Stop();
    // False once the task has ended, been stopped, or its runner is gone.
    bool IsRunning() const;

private:
    friend class TaskRunner;
    explicit TaskHandle(std::weak_ptr<TaskState> state) : state(std::move(state)) {}

    std::weak_ptr<TaskState> state;
};
