#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "platform/engine/TaskState.h"

// The return type of a main-loop coroutine. A Task does nothing until a TaskRunner starts it
// (Controller::StartTask) or another task awaits it (`co_await Child()` runs the child to its
// end, then goes on). Its waits (TaskWaits.h) each say what they follow:
//   `co_await NextFrame()`                   the next frame;
//   `co_await Wait(seconds)`                 play time, which stands still while the app is paused;
//   `co_await WaitUntilMoment(clock, unix)`  a wall-clock moment of the named Clock, pause or not;
//   `co_await WaitFrames(n, delta, changed)` n frames, fewer once `changed()` or the frame time does;
//   `co_await WaitTicks(n, seconds, tick)`   n Wait(seconds) in a row, `tick()` at the end of each but the last;
//   `co_await WaitForAnswer(request)`        a named request: a shared_ptr to anything with done();
//   `auto w = WaitUntil(condition); co_await w;`  a condition that owns nothing, checked once per frame;
//                                            named first, as scripts/check-waits requires.
// What a wait holds is kept by the engine and released once, so none of them needs care at the
// call site; scripts/check-waits refuses lambdas and braced temporaries written inside any co_await.
// A stopped task is destroyed where it waits: code after that co_await never runs, but the
// destructors of its locals do, so cleanup belongs in destructors.
// Write tasks as member or free functions: a lambda coroutine's captures die with the lambda.
class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Passes control to the awaiting task when this one ends, or back to the runner for a started one.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        TaskState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    // Runs the awaited task inside the awaiting one; an exception it ended with is rethrown there.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };

    Task() = default;
    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Task& operator=(Task&& other) noexcept;
    ~Task();

    Awaiter operator co_await() const noexcept { return Awaiter{handle}; }
    // False for a default-made or moved-from task.
    bool valid() const { return static_cast<bool>(handle); }

private:
    friend class TaskRunner;
    explicit Task(Handle handle) : handle(handle) {}
    Handle Release() { return std::exchange(handle, {}); }

    Handle handle;
};
