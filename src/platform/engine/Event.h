#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"

// A multicast callback: Invoke runs the listeners synchronously in subscription order.
// A listener may subscribe or unsubscribe (itself or others) while it runs: one removed
// before its turn is skipped, one added joins from the next Invoke.
template <class... Args>
class Event {
public:
    // Names one subscription so that it can be removed again.
    struct Token {
        std::uint64_t id = 0;
    };

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Token Subscribe(std::function<void(Args...)> listener) { return Add(std::move(listener), {}, false); }
    // The listener is dropped once the owner has been freed, so a destroyed view is never called.
    Token Subscribe(const Object& owner, std::function<void(Args...)> listener) {
        return Add(std::move(listener), owner.lifetime(), true);
    }
    // Returns false when the token names no current subscription.
    bool Unsubscribe(Token token) {
        for (auto& slot : state->slots) {
            if (slot.id == token.id && slot.listener) {
                slot.listener = nullptr;
                Compact(*state);
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& slot : state->slots) {
            slot.listener = nullptr;
        }
        Compact(*state);
    }

    void Invoke(Args... args) {
        // Held so that a listener that frees this event's owner does not pull the list away.
        std::shared_ptr<State> running = state;
        ++running->invoking;
        std::size_t count = running->slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            Slot& slot = running->slots[i];
            if (!slot.listener) {
                continue;
            }
            if (slot.owned && slot.owner.expired()) {
                slot.listener = nullptr;
                continue;
            }
            // A copy, so that unsubscribing during the call does not destroy the running function.
            auto listener = slot.listener;
            listener(args...);
        }
        --running->invoking;
        // Only the shared list is touched here: a listener may have freed this event.
        Compact(*running);
    }

    // Listeners that are still subscribed and whose owner is alive.
    std::size_t listenerCount() const {
        return static_cast<std::size_t>(std::count_if(state->slots.begin(), state->slots.end(), [](const Slot& slot) {
            return slot.listener && !(slot.owned && slot.owner.expired());
        }));
    }

private:
    struct Slot {
        std::uint64_t id;
        std::function<void(Args...)> listener;
        std::weak_ptr<const void> owner;
        bool owned;
    };
    struct State {
        std::vector<Slot> slots;
        std::uint64_t nextId = 1;
        int invoking = 0;
    };

    Token Add(std::function<void(Args...)> listener, std::weak_ptr<const void> owner, bool owned) {
        Token token{state->nextId++};
        if (listener) {
            state->slots.push_back({token.id, std::move(listener), std::move(owner), owned});
        }
        return token;
    }
    static void Compact(State& list) {
        if (list.invoking > 0) {
            return;
        }
        auto& slots = list.slots;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& slot) { return !slot.listener; }),
                    slots.end());
    }

    std::shared_ptr<State> state = std::make_shared<State>();
};
