/*
 * Hands control between a task and the one awaiting it by returning coroutine handles, so chains
 * of awaits do not nest resume calls on the stack.
 */
#include "platform/engine/Task.h"

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle finished) noexcept {
    auto next = finished.promise().continuation;
    return next ? next : std::noop_coroutine();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Handle parent) noexcept {
    // Copied at each await, so a nested child carries the same TaskState as its parent.
    child.promise().state = parent.promise().state;
    child.promise().continuation = parent;
    return child;
}

void Task::Awaiter::await_resume() const {
    if (child && child.promise().error) {
        std::rethrow_exception(child.promise().error);
    }
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle) {
            handle.destroy();
        }
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Task::~Task() {
    if (handle) {
        handle.destroy();
    }
}
