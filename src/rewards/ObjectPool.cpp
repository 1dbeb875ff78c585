#include "rewards/ObjectPool.h"

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"

Node* ObjectPool::Spawn(const Template& templ, const std::string& name, Vec2 position, float rotation) {
    std::deque<Node*>& queue = pools[name];
    Node* obj = nullptr;
    while (!queue.empty() && obj == nullptr) {
        obj = queue.front();
        queue.pop_front();
        // A pooled object destroyed with its parent meanwhile is forgotten.
        if (obj->isDestroying()) {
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
    pools[obj.name()].push_back(&obj);
}

void ObjectPool::Prespawn(const Template& templ, const std::string& name, int count) {
    if (pools.contains(name)) {
        return;
    }
    std::deque<Node*>& queue = pools[name];
    for (int i = 0; i < count; ++i) {
        Node* obj = templ.Instantiate(*node());
        if (obj == nullptr) {
            Log::Get().error("The pool's template for {0} made nothing", name);
            return;
        }
        obj->SetName(name);
        obj->SetActive(false);
        queue.push_back(obj);
    }
}

std::size_t ObjectPool::Waiting(const std::string& name) const {
    auto found = pools.find(name);
    return found == pools.end() ? 0 : found->second.size();
}
