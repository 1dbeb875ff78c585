#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

class TaskRunner;

// The bookkeeping of one started task, shared by every task it awaits in turn: what it waits
// for and where to resume it. Owned by its TaskRunner; game code never touches it.
struct TaskState {
    enum class Wait { None, NextFrame, Time, Until };

    TaskRunner* runner = nullptr;
    // The outermost coroutine frame; destroying it destroys the nested ones.
    std::coroutine_handle<> root;
    // The innermost coroutine, suspended on a wait.
    std::coroutine_handle<> resumePoint;
    Wait wait = Wait::None;
    double remaining = 0.0;
    std::function<bool()> until;
    // Frame in which the task suspended; it is not resumed again in that frame.
    std::uint64_t suspendedIn = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};
