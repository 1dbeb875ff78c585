#pragma once

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/engine/Controller.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TypeName.h"
#include "platform/engine/WeakRef.h"

// The accessor of a scene-wide single service: `class GameManager : public Singleton<GameManager>`,
// then `GameManager::Instance()` from anywhere. Instance returns the recorded object while it
// lives; otherwise it looks the current scene's T up (active or not) and records it, and when
// the scene has none it creates a node named after the class (ReadableTypeName, e.g.
// "GameManager") under the scene root with a T on it. The record is a weak one, so a T destroyed
// with its scene is looked up again instead of dangling.
// A current scene is required: without one, Instance logs a critical error and aborts.
template <class T>
class Singleton : public Controller {
public:
    static T& Instance() {
        // Recursive: T's Awake, run while T is being created, may itself ask for Instance().
        std::lock_guard<std::recursive_mutex> lock(Lock());
        if (T* live = Recorded()) {
            return *live;
        }
        Scene* scene = Scene::Current();
        if (scene == nullptr) {
            Log::Get().critical("{0}::Instance() was called with no current scene", ReadableTypeName(typeid(T)));
            std::abort();
        }
        if (T* found = scene->FindObjectOfType<T>()) {
            Record(found);
            return *found;
        }
        Node* holder = scene->CreateNode(ReadableTypeName(typeid(T)));
        T* created = holder->AddComponent<T>();
        // Awake may already have recorded it through a nested Instance().
        if (Recorded() == nullptr) {
            Record(created);
        }
        return *Recorded();
    }

    // The recorded live instance, else the current scene's T, else nullptr: never creates one.
    // For code that may run while scenes are torn down.
    static T* TryInstance() {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        if (T* live = Recorded()) {
            return live;
        }
        Scene* scene = Scene::Current();
        T* found = scene ? scene->FindObjectOfType<T>() : nullptr;
        if (found != nullptr) {
            Record(found);
        }
        return found;
    }

protected:
    // For services that must stay unique, called from Awake: the first one wins and becomes the
    // instance; a later copy destroys its node (at the end of the frame) and gets false.
    bool KeepFirstInstance() {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        T* self = static_cast<T*>(this);
        T* live = Recorded();
        if (live != nullptr && live != self) {
            node()->Destroy();
            return false;
        }
        Record(self);
        return true;
    }

private:
    static std::recursive_mutex& Lock() {
        static std::recursive_mutex lock;
        return lock;
    }
    static T* Recorded() { return instance.Get(); }
    static void Record(T* object) { instance = WeakRef<T>(object); }

    static inline WeakRef<T> instance;
};
