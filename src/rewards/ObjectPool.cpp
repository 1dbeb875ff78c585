/*
 * Hands out view objects by name and takes them back for reuse. Spawn takes the copy that has
 * waited longest or makes a new one, Despawn puts an object at the back of its queue, and Prespawn
 * fills a queue ahead of use. The node's name ties an object to its queue, so it must not be
 * renamed while in use.
 */
#include "rewards/ObjectPool.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"

Node* ObjectPool::Spawn(const Template& templ, const std::string& name, Vec2 position, float rotation) {
    // This lookup creates the queue when there is none, and Prespawn then does nothing for that
    // name, so Prespawn has to come first.
    std::deque<WeakRef<Node>>& queue = pools[name];
    Node* obj = nullptr;
    while (!queue.empty() && obj == nullptr) {
        obj = queue.front().Get();
        queue.pop_front();
        // A pooled object destroyed meanwhile is forgotten.
        if (obj != nullptr && obj->isDestroying()) {
            obj = nullptr;
        }
    }
    if (obj == nullptr) {
        obj = templ.Instantiate(*node());
        if (obj == nullptr) {
            Log::Get().error("The pool's template for {0} made nothing", name);
            return nullptr;
        }
    }
    obj->SetName(name);
    obj->SetActive(true);
    obj->SetPosition(position);
    obj->SetRotation(rotation);
    return obj;
}

void ObjectPool::Despawn(Node& obj) {
    obj.SetActive(false);
    obj.SetParent(*node());
    std::deque<WeakRef<Node>>& queue = pools[obj.name()];
    // Queued twice, one object could be handed to two callers at once.
    bool waiting = std::any_of(queue.begin(), queue.end(),
                               [&obj](const WeakRef<Node>& queued) { return queued.Get() == &obj; });
    if (!waiting) {
        queue.push_back(&obj);
    }
}

void ObjectPool::Prespawn(const Template& templ, const std::string& name, int count) {
    if (pools.contains(name)) {
        return;
    }
    std::deque<WeakRef<Node>>& queue = pools[name];
    for (int i = 0; i < count; ++i) {
        Node* obj = templ.Instantiate(*node());
        if (obj == nullptr) {
            Log::Get().error("The pool's template for {0} made nothing", name);
            // Copies made before the failure stay in the queue and can be spawned.
            return;
        }
        obj->SetName(name);
        obj->SetActive(false);
        queue.push_back(obj);
    }
}

std::size_t ObjectPool::Waiting(const std::string& name) const {
    auto found = pools.find(name);
    if (found == pools.end()) {
        return 0;
    }
    // Entries of destroyed objects stay queued until Spawn passes over them, so they are left out
    // of the count.
    return static_cast<std::size_t>(std::count_if(found->second.begin(), found->second.end(),
                                                  [](const WeakRef<Node>& queued) { return queued.Get() != nullptr; }));
}
