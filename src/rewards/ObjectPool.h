#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/engine/Singleton.h"
#include "platform/engine/Vec2.h"
#include "platform/engine/WeakRef.h"

class Template;

// Reusable view objects by name: floating amounts and flying coins are taken from here and put
// back, so that a busy silo does not build a view for every sale.
class ObjectPool : public Singleton<ObjectPool> {
public:
    // An inactive copy named `name`, made from `templ` when none waits, then activated and placed
    // at the canvas position with the rotation. It is made under the pool's own node; the caller
    // moves it where it belongs. nullptr when the template makes nothing.
    Node* Spawn(const Template& templ, const std::string& name, Vec2 position, float rotation = 0.0f);
    // Puts the object back, inactive, under the pool's node, in the queue of its name; an object
    // already waiting there is not queued twice.
    void Despawn(Node& obj);
    // Fills the queue of `name` with `count` inactive copies, only when it has no queue yet.
    void Prespawn(const Template& templ, const std::string& name, int count);

    // Copies waiting under that name.
    std::size_t Waiting(const std::string& name) const;

private:
    // Weak, so that a waiting copy destroyed meanwhile (with its parent, say) is skipped, not read.
    std::map<std::string, std::deque<WeakRef<Node>>> pools;
};
