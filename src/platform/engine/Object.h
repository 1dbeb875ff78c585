#pragma once

#include <memory>

// Base of engine objects that others may hold weakly (nodes, components, tweens): a WeakRef
// to one reads null once the object is freed, so a recorded pointer never dangles.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Expires when this object is freed.
    std::weak_ptr<const void> lifetime() const { return alive; }

private:
    std::shared_ptr<const int> alive = std::make_shared<const int>(0);
};
