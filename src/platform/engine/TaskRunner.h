#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

// The tasks of one owner (every Controller has one; so has each Scene). Start runs a task at once
// up to its first wait; Step resumes the due ones once per frame, in the order they were started.
// Destroying the runner destroys its tasks' coroutine frames without resuming them.
class TaskRunner {
public:
    TaskRunner() = default;
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;
    ~TaskRunner();

    TaskHandle Start(Task task);
    void StopAll();
    // Tasks started and not yet ended.
    std::size_t runningCount() const;

    // Resumes the tasks whose wait is over; `frame` is FrameCounter's number of this frame.
    void Step(std::uint64_t frame, double deltaTime);

private:
    friend class TaskHandle;
    void Stop(TaskState& state);
    void Resume(TaskState& state);
    void Finish(TaskState& state);
    void RemoveFinished();

    std::vector<std::shared_ptr<TaskState>> tasks;
    // Nesting of Step and Resume; the list is only compacted when nothing of it runs.
    int busy = 0;
};
