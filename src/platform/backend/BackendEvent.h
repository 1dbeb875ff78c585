#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/backend/BackendSubscription.h"

// A provider's multicast event. Listeners run synchronously in subscription order, on the main
// thread during Backend::Poll. A listener may subscribe or unsubscribe others while it runs.
template <class... Args>
class BackendEvent {
public:
    using Listener = std::function<void(const Args&...)>;
    using Id = std::uint64_t;

    BackendSubscription Subscribe(Listener listener) {
        Id id = table->nextId++;
        table->listeners.emplace(id, std::move(listener));
        table->newcomers.push_back(id);
        std::weak_ptr<Table> weak = table;
        return BackendSubscription([weak, id] {
            if (auto alive = weak.lock()) alive->listeners.erase(id);
        });
    }

    bool HasListeners() const { return !table->listeners.empty(); }

    // Runs every listener that is subscribed when the call starts and still subscribed when its turn comes.
    void Raise(const Args&... args) {
        std::vector<Id> ids;
        for (const auto& entry : table->listeners) ids.push_back(entry.first);
        for (Id id : ids) RaiseOne(id, args...);
    }

    // Runs one listener, if it is still subscribed.
    void RaiseOne(Id id, const Args&... args) {
        auto found = table->listeners.find(id);
        if (found == table->listeners.end()) return;
        Listener copy = found->second;  // the listener may end its own subscription
        copy(args...);
    }

    // The listeners that subscribed since the last call: providers greet them with the current state.
    std::vector<Id> TakeNewcomers() {
        std::vector<Id> ids;
        ids.swap(table->newcomers);
        return ids;
    }

private:
    struct Table {
        Id nextId = 1;
        std::map<Id, Listener> listeners;
        std::vector<Id> newcomers;
    };
    std::shared_ptr<Table> table = std::make_shared<Table>();
};
