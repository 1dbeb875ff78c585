#pragma once

#include <memory>
#include <string>
#include <utility>

// The error of every request made while the device has no network.
inline constexpr const char* kNoNetworkError = "no network";

// Whether a backend request has completed, and how. Callers test done() once per frame;
// error() is empty on success or says what failed, for example "no network".
class PendingStatus {
public:
    bool done() const { return isDone; }
    bool ok() const { return isDone && message.empty(); }
    const std::string& error() const { return message; }

    // Provider side: the first completion wins, later ones are ignored.
    void Reject(std::string error) {
        if (isDone) return;
        message = error.empty() ? "unknown error" : std::move(error);
        isDone = true;
    }

protected:
    bool isDone = false;

private:
    std::string message;
};

// The result of one backend request. It is handed out at once and completed later, during a
// Backend::Poll on the main thread, never inside the call that started the request.
template <class T>
class Pending : public PendingStatus {
public:
    // Meaningful once ok(); a default value before that and after a failure.
    const T& value() const { return result; }

    void Resolve(T value) {
        if (isDone) return;
        result = std::move(value);
        isDone = true;
    }

private:
    T result{};
};

// A request that completes without a value.
template <>
class Pending<void> : public PendingStatus {
public:
    void Resolve() { isDone = true; }
};

// How requests hand out their results: shared between the caller's task and the provider.
template <class T>
using PendingPtr = std::shared_ptr<Pending<T>>;

// A fresh, not yet completed result.
template <class T>
PendingPtr<T> MakePending() {
    return std::make_shared<Pending<T>>();
}
