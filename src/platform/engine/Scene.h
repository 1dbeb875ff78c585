#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/SwipeDirection.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/TweenManager.h"
#include "platform/engine/WeakRef.h"

class Clock;
class Controller;
class SceneManager;

// Ends a motion shown with Scene::ShowMotion when it goes, also with a task stopped on its way.
struct MotionShown {
    Scene* scene = nullptr;
    Node* body = nullptr;

    MotionShown() = default;
    MotionShown(Scene* scene, Node* body) : scene(scene), body(body) {}
    MotionShown(const MotionShown&) = delete;
    MotionShown& operator=(MotionShown&& other) noexcept;
    ~MotionShown() { End(); }
    void End();
};

// Ends a picture shown with Scene::ShowPicture likewise.
struct PictureShown {
    Scene* scene = nullptr;
    std::uint64_t picture = 0;

    PictureShown() = default;
    PictureShown(Scene* scene, std::uint64_t picture) : scene(scene), picture(picture) {}
    PictureShown(const PictureShown&) = delete;
    PictureShown& operator=(PictureShown&& other) noexcept;
    ~PictureShown() { End(); }
    void End();
};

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
    // The same list as FindObjectsOfType, searched again only after a T was added or removed, or
    // a subtree holding one moved, left or changed places: for what is looked up on every frame
    // or every press. A list handed out stays as it was.
    template <class T>
    std::shared_ptr<const std::vector<T*>> CachedObjectsOfType() const {
        TypeList& entry = typeLists[std::type_index(typeid(T))];
        if (!entry.list) {
            entry.list = std::make_shared<const std::vector<T*>>(rootNode->GetComponentsInChildren<T>());
            entry.holds = [](Component& component) { return Node::As<T>(&component) != nullptr; };
        }
        return std::static_pointer_cast<const std::vector<T*>>(entry.list);
    }
    // The first of that list, as FindObjectOfType finds it: for a lookup on every press.
    template <class T>
    T* CachedObjectOfType() const {
        std::shared_ptr<const std::vector<T*>> list = CachedObjectsOfType<T>();
        return list->empty() ? nullptr : list->front();
    }
    // The first node of that name anywhere in the scene, active or not; a name with "/" is a
    // path from the root ("Popup Canvas/CrystalIcon").
    Node* FindNode(std::string_view name) const;
    // Moves on whenever a node of that name is added, removed, renamed, moved or put in another
    // place among its siblings in this scene: what a search by that name (or a path through it)
    // found stays right until it moves.
    std::uint64_t NameRevision(std::string_view name) const;

    // One frame: controllers due to start get Start, due tasks resume, tweens step, active
    // controllers get Update, then the destroys asked for are carried out. A negative or
    // non-finite deltaTime counts as zero.
    void Frame(double deltaTime);
    // What the coming frames hold if each lasts deltaTime: how many of them, from the next one on,
    // would do nothing but let play time pass (0 when the next one may do more). A task waiting
    // for a wall-clock moment is reported with its clock and moment instead, for the caller to
    // count in; motion shown with ShowMotion and a controller whose Update only moves a picture
    // along (Controller::UpdateIsDue) do not count.
    struct Outlook {
        std::uint64_t idleFrames = 0;
        const Clock* momentClock = nullptr;
        double moment = 0.0;
    };
    Outlook Look(double deltaTime);
    // Passes over frames that Look found idle, for a headless run: play time, the frame count and
    // every task's waits move on exactly as that many frames of deltaTime would move them, and
    // shown motion is brought up to where it stands after them.
    void Skip(std::uint64_t frameCount, double deltaTime);

    // Shows `body` going straight from `from` towards `to`, `step` canvas units a frame from the
    // next frame on and never past `to`, until EndMotion: the picture of a move whose task plans
    // its stops ahead and sets the body only where it stops.
    void ShowMotion(Node& body, Vec2 from, Vec2 to, float step);
    void EndMotion(const Node& body);
    // The same for any picture: `draw` is told after each frame, from the next one on, how many
    // frames have passed since it was shown, until EndPicture with the number this returns.
    std::uint64_t ShowPicture(std::function<void(std::uint64_t frames)> draw);
    void EndPicture(std::uint64_t picture);

    // Whether anything draws this scene. A simulator that never draws sets it false: the Updates
    // that only bring a picture along (Controller::UpdateOnlyDraws) are then not run at all, as a
    // pass over idle frames does not run them either.
    void SetDrawn(bool drawn);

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
    friend class Controller;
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
    void ControllersChanged();
    // The same, for changes whose place in the list is known: the list is mended rather than made
    // again. A subtree's controllers stand together in depth-first order, so a subtree that joined
    // or left is a run put in or cut out.
    void ControllersJoined(const Node& subtree);
    void ControllerJoined(Controller& controller);
    void ControllersLeft(const std::vector<Controller*>& leaving);
    // Keeps the mended list, with what is made from it out of date; the list as it would be made
    // again when it does not add up.
    void KeepControllers(std::shared_ptr<std::vector<Controller*>> mended);
    // Those of Controllers() whose Update is not the empty one, as far as was known when the
    // list was made, and but for those that only draw while nothing draws; with the same lifetime.
    std::shared_ptr<const std::vector<Controller*>> UpdatingControllers();
    // Those of them whose Update may change more than a picture: what a look at the coming
    // frames asks.
    std::shared_ptr<const std::vector<Controller*>> WatchedControllers();
    // Those of Controllers() with a task, or that have had one, each with its place in that
    // list; made again after a controller's runner takes its first task ever.
    struct Busy {
        Controller* controller = nullptr;
        std::size_t at = 0;
    };
    std::shared_ptr<const std::vector<Busy>> BusyControllers();
    // A controller's runner has its first task ever.
    void RunnerTookWork();
    // A controller may be due to start: one was enabled or shown, or the controllers changed.
    void StartMayBeDue() { startsMayBeDue = true; }
    // Steps the runners of the controllers, in their order, as this frame's tasks do.
    void StepRunners(std::uint64_t frame, double deltaTime,
                     const std::shared_ptr<const std::vector<Controller*>>& controllers);
    // Brings every shown motion `frameCount` frames on, those shown in frame `frame` excepted.
    void AdvanceMotions(std::uint64_t frameCount, std::uint64_t frame);

    struct TypeList {
        // Null when out of date.
        std::shared_ptr<const void> list;
        bool (*holds)(Component&) = nullptr;
    };
    // The kept lists a component, or every component of a subtree, belongs to are out of date:
    // it was added, removed, moved or put in another place among its siblings.
    void ComponentMoved(Component& component);
    void SubtreeMoved(const Node& subtree);
    // A node of that name was added, or renamed from or to it.
    void NameMoved(std::string_view name);
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    struct Motion {
        WeakRef<Node> body;
        Vec2 from;
        Vec2 to;
        float step = 0.0f;
        std::uint64_t frames = 0;
        // It moves from the frame after this one on.
        std::uint64_t shownIn = 0;
    };

    std::string sceneName;
    SceneManager* owner = nullptr;
    TweenManager tweenManager;
    TaskRunner sceneTasks;
    std::unique_ptr<Node> rootNode;
    // Null when out of date.
    std::shared_ptr<const std::vector<Controller*>> orderedControllers;
    std::shared_ptr<const std::vector<Controller*>> updatingControllers;
    std::shared_ptr<const std::vector<Controller*>> watchedControllers;
    // Null when out of date: a list handed out before it was dropped may lack a runner.
    std::shared_ptr<const std::vector<Busy>> busyControllers;
    // Whether a shown controller may still wait for its Start; false only after a frame's starts
    // and no change since.
    bool startsMayBeDue = true;
    bool drawn = true;
    mutable std::unordered_map<std::type_index, TypeList> typeLists;
    // The names some search watches, with the revision each last moved to.
    mutable std::unordered_map<std::string, std::uint64_t, NameHash, std::equal_to<>> nameRevisions;
    std::uint64_t lastNameRevision = 0;
    std::vector<Motion> motions;
    struct Picture {
        std::uint64_t id = 0;
        std::function<void(std::uint64_t)> draw;
        std::uint64_t frames = 0;
        std::uint64_t shownIn = 0;
    };
    std::vector<Picture> pictures;
    std::uint64_t lastPicture = 0;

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
