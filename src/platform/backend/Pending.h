#pragma once

#include <memory>
#include <string>
#include <utility>

// The error of every request made while the device has no network.
inline constexpr const char* kNoNetworkError = "no network";

// The result of one backend request. It is handed out at once and completed later, during a
// Backend::Poll on the main thread, never inside the call that started the request. Callers test
// done() once per frame; error() is empty on success or says what failed, for example "no network".
template <class T>
class Pending {
public:
    bool done() const { return isDone; }
    bool ok() const { return isDone && message.empty(); }
    const std::string& error() const { return message; }
    // Meaningful once ok(); a default value before that and after a failure.
    const T& value() const { return result; }

    // Provider side: the first completion wins, later ones are ignored.
    void Resolve(T value) {
        if (isDone) return;
        result = std::move(value);
        isDone = true;
    }
    void Reject(std::string error) {
        if (isDone) return;
        message = error.empty() ? "unknown error" : std::move(error);
        isDone = true;
    }

private:
    bool isDone = false;
    std::string message;
    T result{};
};

// A request that completes without a value.
template <>
class Pending<void> {
public:
    bool done() const { return isDone; }
    bool ok() const { return isDone && message.empty(); }
    const std::string& error() const { return message; }

    void Resolve() { isDone = true; }
    void Reject(std::string error) {
        if (isDone) return;
        message = error.empty() ? "unknown error" : std::move(error);
        isDone = true;
    }

private:
    bool isDone = false;
    std::string message;
};

// How requests hand out their results: shared between the caller's task and the provider.
template <class T>
using PendingPtr = std::shared_ptr<Pending<T>>;

// A fresh, not yet completed result.
template <class T>
PendingPtr<T> MakePending() {
    return std::make_shared<Pending<T>>();
}
