#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/SwipeDirection.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/TweenManager.h"
#include "platform/engine/WeakRef.h"

class Controller;
class SceneManager;

// Owns a root node and everything under it, its tweens and its own tasks, and steps them one
// frame at a time. Objects are freed only at the end of a frame (or with the scene), so a
// pointer taken during a frame stays valid until that frame ends.
class Scene {
public:
    // While one lives, controllers added to the scene wait with Awake until the outermost ends,
    // so a builder can create views and wire their references first.
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene;
    };

    explicit Scene(std::string name);
    // Runs OnDisable/OnDestroy of every controller, ends every task, then frees the nodes.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return sceneName; }
    // Holds every node of the scene; it cannot be moved or destroyed (destroy the scene instead).
    Node& root() { return *rootNode; }
    const Node& root() const { return *rootNode; }
    // A new node under parent (the root when null).
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // Runs a builder inside a BuildScope: every controller it adds wakes after it returns.
    void Build(const std::function<void(Scene&)>& builder);

    // The first component of type T in the scene, active or not, depth first in sibling order.
    template <class T>
    T* FindObjectOfType() const {
        return rootNode->GetComponentInChildren<T>();
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        return rootNode->GetComponentsInChildren<T>();
    }
    // The first node of that name anywhere in the scene, active or not; a name with "/" is a
    // path from the root ("Popup Canvas/CrystalIcon").
    Node* FindNode(std::string_view name) const;

    // One frame: controllers due to start get Start, due tasks resume, tweens step, active
    // controllers get Update, then the destroys asked for are carried out. A negative or
    // non-finite deltaTime counts as zero.
    void Frame(double deltaTime);
    // Forward the app's pause, resume or quit to every controller that has woken, active or not.
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // The Back key: the topmost shown BackHandler (the last in drawing order) answers it; false
    // when none is shown, and then the press does nothing.
    bool Back();
    // A swipe: the topmost shown SwipeHandler answers it, as Back; false when none is shown.
    bool Swipe(SwipeDirection direction);

    // Play time: the sum of the frames' delta times.
    double time() const { return playTime; }
    // The delta time of the frame running now, or of the last one.
    double deltaTime() const { return lastDelta; }
    // Frames run so far: inside a frame, that frame's number (the first is 1).
    std::uint64_t frameCount() const { return frames; }
    TweenManager& tweens() { return tweenManager; }
    // Tasks that belong to the scene rather than to one controller.
    TaskRunner& tasks() { return sceneTasks; }
    // The manager that loaded this scene; nullptr for a scene a test drives by itself.
    SceneManager* manager() const { return owner; }

    // The active scene, where Singleton<T>::Instance() looks. Set by SceneManager, or by a test
    // that drives a scene directly; cleared when that scene is destroyed.
    static Scene* Current();
    static void SetCurrent(Scene* scene);

private:
    friend class Node;
    friend class Component;
    friend class SceneManager;

    void BeginBuild();
    void EndBuild();
    void ControllerAdded(Controller& controller);
    void QueueDestroy(Node& node);
    void QueueDestroy(Component& component);
    void FlushDestroys();
    void DestroyNow(Node& node);
    void DestroyNow(Component& component);
    // Every controller of the scene, depth first in sibling order. The list is rebuilt only after
    // a change (a controller added or removed, a subtree with one moved or destroyed), and a list
    // handed out stays as it was while the scene changes, so a frame can keep walking it.
    std::shared_ptr<const std::vector<Controller*>> Controllers();
    void ControllersChanged() { orderedControllers.reset(); }

    std::string sceneName;
    SceneManager* owner = nullptr;
    TweenManager tweenManager;
    TaskRunner sceneTasks;
    std::unique_ptr<Node> rootNode;
    // Null when out of date.
    std::shared_ptr<const std::vector<Controller*>> orderedControllers;

    int buildDepth = 0;
    bool awakening = false;
    std::vector<WeakRef<Controller>> awaitingAwake;
    std::vector<WeakRef<Node>> nodesToDestroy;
    std::vector<WeakRef<Component>> componentsToDestroy;
    bool inFrame = false;
    double playTime = 0.0;
    double lastDelta = 0.0;
    std::uint64_t frames = 0;

    static std::atomic<Scene*> current;
};
