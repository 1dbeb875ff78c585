#pragma once

#include <memory>

// A non-owning pointer to an Object that reads null once the object has been freed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    // Implicit so that a raw pointer can be recorded where a WeakRef is expected.
    WeakRef(T* object) : object(object) {
        if (object != nullptr) {
            alive = object->lifetime();
        }
    }

    // The object, or nullptr when there is none or it has been freed.
    T* Get() const { return alive.expired() ? nullptr : object; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* object = nullptr;
    std::weak_ptr<const void> alive;
};
