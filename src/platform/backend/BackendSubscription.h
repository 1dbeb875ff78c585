#pragma once

#include <functional>
#include <utility>

// A listener's hold on a backend event: the listener stays subscribed while this object lives.
// Safe to outlive the event it came from.
class BackendSubscription {
public:
    BackendSubscription() = default;
    explicit BackendSubscription(std::function<void()> unsubscribe) : release(std::move(unsubscribe)) {}
    BackendSubscription(BackendSubscription&& other) noexcept : release(std::exchange(other.release, {})) {}
    BackendSubscription& operator=(BackendSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            release = std::exchange(other.release, {});
        }
        return *this;
    }
    BackendSubscription(const BackendSubscription&) = delete;
    BackendSubscription& operator=(const BackendSubscription&) = delete;
    ~BackendSubscription() { Reset(); }

    // Ends the subscription now.
    void Reset() {
        if (release) std::exchange(release, {})();
    }

private:
    std::function<void()> release;
};
