/*
 * Runs a scene frame by frame. Frame fixes its controller lists at the start, then runs starts,
 * scene tasks, controller tasks, shown motions, tweens and updates, and carries out queued
 * destroys last, which keeps raw pointers usable until then. Look and Skip form a pair for passing
 * over frames in which nothing would happen. The controller lists are caches derived from one
 * depth-first list of the node tree: changes in the tree mend or drop them, and they are made
 * again on demand. Handed-out lists are shared and immutable, so a walk survives changes made by
 * the callbacks it runs.
 */
#include "platform/engine/Scene.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/engine/BackHandler.h"
#include "platform/engine/Controller.h"
#include "platform/engine/FrameCounter.h"
#include "platform/engine/Log.h"
#include "platform/engine/SwipeHandler.h"

std::atomic<Scene*> Scene::current{nullptr};

MotionShown& MotionShown::operator=(MotionShown&& other) noexcept {
    // Self-assignment must be left alone: End would otherwise stop the very motion being kept. The
    // source is emptied, so its destructor ends nothing.
    if (this != &other) {
        End();
        scene = std::exchange(other.scene, nullptr);
        body = std::exchange(other.body, nullptr);
    }
    return *this;
}

void MotionShown::End() {
    if (scene != nullptr && body != nullptr) {
        // The scene pointer is cleared before the call, so a second End, or the destructor after
        // an explicit End, does nothing.
        std::exchange(scene, nullptr)->EndMotion(*body);
    }
}

PictureShown& PictureShown::operator=(PictureShown&& other) noexcept {
    if (this != &other) {
        End();
        scene = std::exchange(other.scene, nullptr);
        picture = std::exchange(other.picture, 0);
    }
    return *this;
}

void PictureShown::End() {
    // Picture numbers start at 1, so 0 stands for no picture here.
    if (scene != nullptr && picture != 0) {
        std::exchange(scene, nullptr)->EndPicture(picture);
    }
}

Scene::BuildScope::BuildScope(Scene& scene) : scene(scene) {
    scene.BeginBuild();
}

// Runs also when a builder throws, so the build depth stays balanced.
Scene::BuildScope::~BuildScope() {
    scene.EndBuild();
}

Scene::Scene(std::string name) : sceneName(std::move(name)), rootNode(new Node(sceneName)) {
    // Links the root back to its scene.
    rootNode->rootOf = this;
}

Scene::~Scene() {
    // The local shared pointer keeps this list alive while OnDestroy changes the tree and the
    // scene drops its own copy.
    std::shared_ptr<const std::vector<Controller*>> controllers = Controllers();
    for (Controller* controller : *controllers) {
        controller->RunDestroy();
    }
    // Every task ends before any node is freed: a task's locals may refer to other nodes.
    sceneTasks.StopAll();
    // Taken again: OnDestroy may have added controllers (and tasks).
    controllers = Controllers();
    for (Controller* controller : *controllers) {
        controller->StopAllTasks();
    }
    // The queues hold weak references to objects about to go; nothing in them is to be woken or
    // destroyed one by one any more.
    awaitingAwake.clear();
    nodesToDestroy.clear();
    componentsToDestroy.clear();
    // Reset by hand rather than left to member destruction: the lists and maps declared after
    // rootNode would be gone before it, while here the whole scene still exists as the nodes are
    // freed.
    rootNode.reset();
    Scene* self = this;
    // Clears the current scene only if it is still this one; a scene made current in the meantime
    // stays.
    current.compare_exchange_strong(self, nullptr);
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    return (parent ? parent : rootNode.get())->AddChild(std::move(name));
}

void Scene::Build(const std::function<void(Scene&)>& builder) {
    BuildScope scope(*this);
    builder(*this);
}

Node* Scene::FindNode(std::string_view name) const {
    return name.find('/') == std::string_view::npos ? rootNode->Find(name) : rootNode->FindPath(name);
}

void Scene::Frame(double deltaTime) {
    // A callback that calls Frame again would step tasks in the middle of a step and free objects
    // the outer frame still uses.
    if (inFrame) {
        Log::Get().error("Scene \"{0}\" was asked for a frame inside one of its frames", sceneName);
        return;
    }
    if (!std::isfinite(deltaTime) || deltaTime < 0.0) {
        deltaTime = 0.0;
    }
    inFrame = true;
    // Two counts move here: the FrameCounter number is what runners, tweens and shown motions
    // compare, while frames counts this scene's own frames.
    std::uint64_t frame = FrameCounter::BeginFrame();
    ++frames;
    lastDelta = deltaTime;
    playTime += deltaTime;

    // Taken once: controllers added during this frame start on the next one, and those destroyed
    // during it are freed only by FlushDestroys, after the last use of this list.
    std::shared_ptr<const std::vector<Controller*>> controllers = Controllers();
    // Taken before the starts, so a controller that a Start adds gets no Update in this frame.
    std::shared_ptr<const std::vector<Controller*>> updating = UpdatingControllers();
    if (startsMayBeDue) {
        // Cleared first: a Start that shows another controller asks again for the next frame.
        startsMayBeDue = false;
        for (Controller* controller : *controllers) {
            if (!controller->started) {
                controller->RunStartIfDue();
            }
        }
    }
    sceneTasks.Step(frame, deltaTime);
    StepRunners(frame, deltaTime, controllers);
    // Comes after the tasks, so a motion that a task ends in this frame is not moved once more
    // past the place the task gave the body.
    AdvanceMotions(1, frame);
    tweenManager.Step(frame, deltaTime);
    for (Controller* controller : *updating) {
        // Checked again at the call: hasUpdate may have changed since the list was made, and an
        // earlier Update in this loop may have destroyed, hidden or disabled this controller.
        if (controller->hasUpdate && controller->started && !controller->destroyed &&
            controller->isActiveAndEnabled()) {
            controller->Update(deltaTime);
        }
    }
    FlushDestroys();
    inFrame = false;
}

// Steps just the busy controllers while nothing changes, and falls back to the frame's full list
// once something does. With busy places 2 and 5, if the task at 2 gives the controller at 4 its
// first task, the busy list is dropped, from is 3, and the full walk steps 4 and then 5. No runner
// is stepped twice, and one that gains its first task at an earlier place waits for the next
// frame.
void Scene::StepRunners(std::uint64_t frame, double deltaTime,
                        const std::shared_ptr<const std::vector<Controller*>>& controllers) {
    std::size_t from = 0;
    // The places in the busy list are indexes into orderedControllers, so they fit the frame's
    // list only while both are the same object.
    if (orderedControllers == controllers) {
        std::shared_ptr<const std::vector<Busy>> busy = BusyControllers();
        for (const Busy& entry : *busy) {
            // Comparing pointers is enough: the local copy keeps the old list alive, so a new one
            // cannot have its address.
            if (busyControllers != busy) {
                break;
            }
            if (!entry.controller->runner.empty()) {
                entry.controller->runner.Step(frame, deltaTime);
            }
            from = entry.at + 1;
        }
        if (busyControllers == busy) {
            return;
        }
    }
    // The controllers changed since the frame began, or a task gave a controller its first one:
    // the rest of the frame's own list is walked whole, so that a runner later in it steps in this
    // frame as it always did.
    for (std::size_t i = from; i < controllers->size(); ++i) {
        Controller* controller = (*controllers)[i];
        if (!controller->runner.empty()) {
            controller->runner.Step(frame, deltaTime);
        }
    }
}

namespace {

// Folds one runner's outlook into the scene's.
void Fold(Scene::Outlook& into, const TaskRunner::Outlook& runner) {
    // The scene is idle only as long as its least idle runner: 10 and 4 idle frames give 4. The
    // earliest moment is kept together with the clock it belongs to.
    into.idleFrames = std::min<std::uint64_t>(into.idleFrames, runner.idleSteps);
    if (runner.momentClock != nullptr && (into.momentClock == nullptr || runner.moment < into.moment)) {
        into.momentClock = runner.momentClock;
        into.moment = runner.moment;
    }
}

}  // namespace

// Answers from the cheapest question to the dearest and leaves at the first reason for a real
// frame. The outlook starts with 0 idle frames, so an early return means that the next frame must
// be run.
Scene::Outlook Scene::Look(double deltaTime) {
    Outlook outlook;
    if (inFrame || !nodesToDestroy.empty() || !componentsToDestroy.empty() || !awaitingAwake.empty()) {
        return outlook;
    }
    // Sets the upper bound; the runners folded in below can only lower it.
    outlook.idleFrames = tweenManager.IdleFrames(deltaTime);
    if (outlook.idleFrames == 0) {
        return outlook;
    }
    if (startsMayBeDue) {
        std::shared_ptr<const std::vector<Controller*>> controllers = Controllers();
        for (Controller* controller : *controllers) {
            if (controller->StartIsDue()) {
                outlook.idleFrames = 0;
                return outlook;
            }
        }
        // No start was due, so later looks spare this walk until a controller is added, removed,
        // enabled or shown, which sets the flag again.
        startsMayBeDue = false;
    }
    std::shared_ptr<const std::vector<Controller*>> watched = WatchedControllers();
    for (Controller* controller : *watched) {
        if (!controller->destroyed && controller->awoken && controller->hasUpdate && controller->isActiveAndEnabled() &&
            controller->UpdateIsDue()) {
            outlook.idleFrames = 0;
            return outlook;
        }
    }
    std::shared_ptr<const std::vector<Busy>> busy = BusyControllers();
    for (const Busy& entry : *busy) {
        Controller* controller = entry.controller;
        if (controller->destroyed || !controller->awoken || controller->runner.empty()) {
            continue;
        }
        Fold(outlook, controller->runner.Look(deltaTime));
        if (outlook.idleFrames == 0) {
            return outlook;
        }
    }
    Fold(outlook, sceneTasks.Look(deltaTime));
    return outlook;
}

// Relies on the caller to pass no more frames than Look allowed for the same deltaTime, with
// nothing changed since; this is not checked. Starts, Updates and destroys are not run here.
void Scene::Skip(std::uint64_t frameCount, double deltaTime) {
    if (frameCount == 0 || inFrame) {
        return;
    }
    if (!std::isfinite(deltaTime) || deltaTime < 0.0) {
        deltaTime = 0.0;
    }
    FrameCounter::Skip(frameCount);
    frames += frameCount;
    lastDelta = deltaTime;
    // One frame at a time, so that play time is the very sum the frames would have made.
    for (std::uint64_t i = 0; i < frameCount; ++i) {
        // In doubles, ten additions of 0.1 give 0.9999999999999999, whereas 10 * 0.1 gives 1.0;
        // code comparing play times would see the difference.
        playTime += deltaTime;
    }
    sceneTasks.Skip(frameCount, deltaTime);
    tweenManager.Skip(frameCount, deltaTime);
    std::shared_ptr<const std::vector<Busy>> busy = BusyControllers();
    for (const Busy& entry : *busy) {
        if (!entry.controller->runner.empty()) {
            entry.controller->runner.Skip(frameCount, deltaTime);
        }
    }
    // Frame 0 turns off the shown-in-this-frame test: even a motion shown in the last frame run is
    // due all the skipped frames. Each picture is drawn once with its final count, not once for
    // each frame.
    AdvanceMotions(frameCount, 0);
}

void Scene::ShowMotion(Node& body, Vec2 from, Vec2 to, float step) {
    // A body has at most one motion; two would overwrite each other's position on every frame.
    EndMotion(body);
    motions.push_back({&body, from, to, step, 0, FrameCounter::Current()});
}

// Goes by the body, not by a number, and leaves the body where the last frame put it. Without a
// motion for that body nothing happens.
void Scene::EndMotion(const Node& body) {
    motions.erase(std::remove_if(motions.begin(), motions.end(),
                                 [&](const Motion& motion) { return motion.body.Get() == &body; }),
                  motions.end());
}

std::uint64_t Scene::ShowPicture(std::function<void(std::uint64_t frames)> draw) {
    // Counts up before use, so the first picture gets 1 and 0 stays free to mean none.
    pictures.push_back({++lastPicture, std::move(draw), 0, FrameCounter::Current()});
    return lastPicture;
}

void Scene::EndPicture(std::uint64_t picture) {
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [&](const Picture& shown) { return shown.id == picture; }),
                   pictures.end());
}

void Scene::AdvanceMotions(std::uint64_t frameCount, std::uint64_t frame) {
    bool gone = false;
    for (Motion& motion : motions) {
        Node* body = motion.body.Get();
        if (body == nullptr) {
            gone = true;
            continue;
        }
        // A motion shown by a task in frame 7 has shownIn 7, is passed over by frame 7's call and
        // takes its first step in frame 8.
        if (frame != 0 && motion.shownIn >= frame) {
            continue;
        }
        motion.frames += frameCount;
        Vec2 towards = motion.to - motion.from;
        float length = std::hypot(towards.x, towards.y);
        // Worked out from the total frame count rather than added to the last position, so
        // rounding does not pile up and a skip of 5 frames lands where 5 single frames do.
        float covered = static_cast<float>(static_cast<double>(motion.step) * static_cast<double>(motion.frames));
        // From (0, 0) to (30, 40) the length is 50; with step 4, 5 frames cover 20 and give (12,
        // 16), and 13 frames would cover 52, so the body stands at the end. A move of length 0
        // also takes the first branch for a step of 0 or more, which avoids dividing by zero.
        body->SetLocalPosition(covered >= length ? motion.to : motion.from + towards * (covered / length));
    }
    // By index: a picture may end itself or others.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (frame != 0 && pictures[i].shownIn >= frame) {
            continue;
        }
        pictures[i].frames += frameCount;
        // Copied before the call: a draw that ends its own picture or shows another may destroy or
        // move the stored function while it runs.
        std::function<void(std::uint64_t)> draw = pictures[i].draw;
        draw(pictures[i].frames);
    }
    if (gone) {
        // Motions whose node was freed are removed after the walk, since erasing inside it would
        // upset the iteration.
        motions.erase(std::remove_if(motions.begin(), motions.end(), [](const Motion& motion) { return !motion.body; }),
                      motions.end());
    }
}

void Scene::BroadcastPause(bool paused) {
    std::shared_ptr<const std::vector<Controller*>> controllers = Controllers();
    for (Controller* controller : *controllers) {
        // The flags are read just before each call, so a controller destroyed by an earlier one's
        // handler is passed over.
        if (controller->awoken && !controller->destroyed) {
            controller->OnApplicationPause(paused);
        }
    }
}

void Scene::BroadcastQuit() {
    std::shared_ptr<const std::vector<Controller*>> controllers = Controllers();
    for (Controller* controller : *controllers) {
        if (controller->awoken && !controller->destroyed) {
            controller->OnApplicationQuit();
        }
    }
}

namespace {

// The handler of that kind last in drawing order among the shown ones, or nullptr.
template <class Handler>
Handler* TopmostShown(const Scene& scene) {
    // Later in depth-first order means drawn later, hence the walk from the back. Handlers waiting
    // for their destroy are still in the tree until the frame ends and have to be skipped by their
    // flags.
    std::shared_ptr<const std::vector<Handler*>> list = scene.CachedObjectsOfType<Handler>();
    const std::vector<Handler*>& handlers = *list;
    for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
        Node& node = *(*handler)->node();
        if (node.activeInHierarchy() && !node.isDestroying() && !(*handler)->isDestroying()) {
            return *handler;
        }
    }
    return nullptr;
}

}  // namespace

bool Scene::Back() {
    BackHandler* handler = TopmostShown<BackHandler>(*this);
    if (handler == nullptr) {
        return false;
    }
    handler->onBack.Invoke();
    // The press counts as answered once a handler is shown, whatever its listeners do.
    return true;
}

bool Scene::Swipe(SwipeDirection direction) {
    SwipeHandler* handler = TopmostShown<SwipeHandler>(*this);
    if (handler == nullptr) {
        return false;
    }
    handler->onSwipe.Invoke(direction);
    return true;
}

Scene* Scene::Current() {
    return current.load();
}

void Scene::SetCurrent(Scene* scene) {
    current.store(scene);
}

void Scene::BeginBuild() {
    ++buildDepth;
}

void Scene::EndBuild() {
    // Only the outermost scope wakes controllers. A scope opened by an Awake also ends here at
    // depth 0, but awakening sends it back: its controllers are reached by the loop already
    // running, which a nested pass would restart from the front and then clear.
    if (buildDepth == 0 || --buildDepth > 0 || awakening) {
        return;
    }
    awakening = true;
    // By index: an Awake may add controllers, which join the end of the list.
    for (std::size_t i = 0; i < awaitingAwake.size(); ++i) {
        // Empty when the controller was freed while it waited.
        if (Controller* controller = awaitingAwake[i].Get()) {
            controller->RunAwake();
        }
    }
    awaitingAwake.clear();
    awakening = false;
}

void Scene::ControllerAdded(Controller& controller) {
    // The depth is 0 while EndBuild wakes controllers, so one that an Awake adds directly wakes at
    // once, and one it adds inside a new BuildScope waits in the list.
    if (buildDepth > 0) {
        awaitingAwake.push_back(&controller);
    } else {
        controller.RunAwake();
    }
}

// Asking twice does no harm: once the node is freed, its second weak reference yields null and is
// passed over. The same holds for a child freed along with its queued parent.
void Scene::QueueDestroy(Node& node) {
    nodesToDestroy.push_back(&node);
}

void Scene::QueueDestroy(Component& component) {
    componentsToDestroy.push_back(&component);
}

void Scene::FlushDestroys() {
    // OnDestroy may ask for more destroys; they are carried out in the same pass.
    while (!nodesToDestroy.empty() || !componentsToDestroy.empty()) {
        // The queue is swapped out first, because an OnDestroy may push to it during the walk;
        // what it pushes is taken on the next turn of the outer loop.
        auto nodes = std::exchange(nodesToDestroy, {});
        for (auto& ref : nodes) {
            if (Node* node = ref.Get()) {
                DestroyNow(*node);
            }
        }
        auto parts = std::exchange(componentsToDestroy, {});
        for (auto& ref : parts) {
            if (Component* component = ref.Get()) {
                DestroyNow(*component);
            }
        }
    }
}

// Works in three steps over the whole subtree: every OnDestroy, then the end of every task, then
// the release of the nodes. Tasks must end while all nodes exist, as their locals may refer to any
// of them.
void Scene::DestroyNow(Node& node) {
    std::vector<Controller*> controllers;
    node.CollectControllers(controllers);
    for (Controller* controller : controllers) {
        controller->RunDestroy();
    }
    // Collected again: OnDestroy may have added controllers (and tasks) to the subtree.
    controllers.clear();
    node.CollectControllers(controllers);
    for (Controller* controller : controllers) {
        controller->StopAllTasks();
    }
    if (Node* parent = node.parent()) {
        // DetachChild hands over the ownership, and the reset frees the subtree here.
        parent->DetachChild(node).reset();
    }
}

void Scene::DestroyNow(Component& component) {
    if (auto* controller = dynamic_cast<Controller*>(&component)) {
        // Comes before the detaching, so OnDestroy still finds the component on its node.
        controller->RunDestroy();
        controller->StopAllTasks();
    }
    if (Node* holder = component.node()) {
        holder->DetachComponent(component).reset();
    }
}

void Scene::ComponentMoved(Component& component) {
    for (auto& [type, entry] : typeLists) {
        // The type test is the one the list was built with, so a component also drops the lists
        // kept for its base types. Callers holding an old list keep it unchanged.
        if (entry.list && entry.holds(component)) {
            entry.list.reset();
        }
    }
}

// The first question about a name starts the watch at 0; NameMoved ignores names nobody has asked
// about. All names draw from one counter: if A moves, then B, then A again, A goes from 0 to 1 to
// 3. Compare revisions for being equal, not for how far apart they are.
std::uint64_t Scene::NameRevision(std::string_view name) const {
    auto known = nameRevisions.find(name);
    if (known == nameRevisions.end()) {
        known = nameRevisions.emplace(std::string(name), 0).first;
    }
    return known->second;
}

void Scene::NameMoved(std::string_view name) {
    if (auto watched = nameRevisions.find(name); watched != nameRevisions.end()) {
        watched->second = ++lastNameRevision;
    }
}

void Scene::SubtreeMoved(const Node& subtree) {
    std::vector<TypeList*> kept;
    for (auto& [type, entry] : typeLists) {
        if (entry.list) {
            kept.push_back(&entry);
        }
    }
    // Depth first, until every kept list is known to be out of date and no name is watched.
    std::vector<const Node*> left{&subtree};
    // A watched name keeps the walk going through the whole subtree, since any node in it may bear
    // that name. With none watched, it stops as soon as the last kept list is dropped.
    while ((!kept.empty() || !nameRevisions.empty()) && !left.empty()) {
        const Node* node = left.back();
        left.pop_back();
        NameMoved(node->name());
        for (const auto& component : node->ownedComponents) {
            // A list that has been dropped leaves the search, so later components are not tested
            // against it again.
            std::erase_if(kept, [&](TypeList* entry) {
                if (!entry->holds(*component)) {
                    return false;
                }
                entry->list.reset();
                return true;
            });
        }
        for (const auto& child : node->childNodes) {
            left.push_back(child.get());
        }
    }
}

std::shared_ptr<const std::vector<Controller*>> Scene::Controllers() {
    if (!orderedControllers) {
        auto controllers = std::make_shared<std::vector<Controller*>>();
        controllers->reserve(rootNode->subtreeControllers);
        rootNode->CollectControllers(*controllers);
        orderedControllers = std::move(controllers);
    }
    return orderedControllers;
}

// All four go together: the updating and watched lists are filtered from the ordered one, and the
// busy list stores places in it.
void Scene::ControllersChanged() {
    orderedControllers.reset();
    updatingControllers.reset();
    watchedControllers.reset();
    busyControllers.reset();
    startsMayBeDue = true;
}

void Scene::KeepControllers(std::shared_ptr<std::vector<Controller*>> mended) {
    // Drops the old list, so the mended one must be complete before this call and must not refer
    // to it.
    ControllersChanged();
    // The root's own count is the check: it must already include the controllers that joined and
    // leave out those that left. On a mismatch the list stays null and the next Controllers()
    // collects it from the tree.
    if (mended && mended->size() == rootNode->subtreeControllers) {
        orderedControllers = std::move(mended);
    }
}

namespace {

// The list with `run` put in at `at`; null when `at` lies beyond it.
std::shared_ptr<std::vector<Controller*>> PutIn(const std::vector<Controller*>& list, std::size_t at,
                                                const std::vector<Controller*>& run) {
    if (at > list.size()) {
        return nullptr;
    }
    auto mended = std::make_shared<std::vector<Controller*>>();
    mended->reserve(list.size() + run.size());
    // Putting [x, y] in at 1 turns [a, b, c] into [a, x, y, b, c]; a place equal to the size
    // appends. The source is copied, not changed, because a frame may be walking it.
    mended->insert(mended->end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(at));
    mended->insert(mended->end(), run.begin(), run.end());
    mended->insert(mended->end(), list.begin() + static_cast<std::ptrdiff_t>(at), list.end());
    return mended;
}

}  // namespace

void Scene::ControllersJoined(const Node& subtree) {
    // With no list to mend, only the derived lists and the start flag need care; the next request
    // collects everything.
    if (!orderedControllers) {
        ControllersChanged();
        return;
    }
    std::vector<Controller*> joining;
    subtree.CollectControllers(joining);
    KeepControllers(PutIn(*orderedControllers, subtree.ControllersBefore(), joining));
}

void Scene::ControllerJoined(Controller& controller) {
    if (!orderedControllers) {
        ControllersChanged();
        return;
    }
    // The newest component comes last among its node's own controllers.
    const Node& node = *controller.node();
    // ownControllers already counts the new one: with 4 controllers before the node and 3 on it,
    // the place is 4 + 3 - 1 = 6.
    KeepControllers(PutIn(*orderedControllers, node.ControllersBefore() + node.ownControllers - 1, {&controller}));
}

// Expects the leaving controllers in list order, as one unbroken run: [b, c] leaving [a, b, c, d]
// gives [a, d]. Anything else falls back to a full rebuild.
void Scene::ControllersLeft(const std::vector<Controller*>& leaving) {
    if (!orderedControllers || leaving.empty()) {
        ControllersChanged();
        return;
    }
    const std::vector<Controller*>& list = *orderedControllers;
    auto first = std::find(list.begin(), list.end(), leaving.front());
    // Must come before std::equal, which does not know where the list ends. A first controller
    // that is not found leaves a distance of 0 and is caught here too.
    if (static_cast<std::size_t>(list.end() - first) < leaving.size() ||
        !std::equal(leaving.begin(), leaving.end(), first)) {
        ControllersChanged();
        return;
    }
    auto mended = std::make_shared<std::vector<Controller*>>();
    mended->reserve(list.size() - leaving.size());
    mended->insert(mended->end(), list.begin(), first);
    mended->insert(mended->end(), first + static_cast<std::ptrdiff_t>(leaving.size()), list.end());
    KeepControllers(std::move(mended));
}

namespace {

// The kept list of those of `from` that `keep` takes, made again once it was dropped.
template <class Keep>
std::shared_ptr<const std::vector<Controller*>> KeptWhere(std::shared_ptr<const std::vector<Controller*>>& kept,
                                                          const std::vector<Controller*>& from, Keep keep) {
    if (!kept) {
        auto list = std::make_shared<std::vector<Controller*>>();
        // The test is applied when the list is made; a later change of a controller's flags shows
        // only after the list is dropped.
        std::copy_if(from.begin(), from.end(), std::back_inserter(*list), keep);
        kept = std::move(list);
    }
    return kept;
}

}  // namespace

std::shared_ptr<const std::vector<Controller*>> Scene::UpdatingControllers() {
    return KeptWhere(updatingControllers, *Controllers(), [this](const Controller* controller) {
        return controller->hasUpdate && (drawn || !controller->onlyDraws);
    });
}

void Scene::SetDrawn(bool value) {
    if (value != drawn) {
        drawn = value;
        // The ordered and busy lists do not depend on drawing and stay. A frame under way keeps
        // the updating list it took at its start.
        updatingControllers.reset();
        watchedControllers.reset();
    }
}

std::shared_ptr<const std::vector<Controller*>> Scene::WatchedControllers() {
    return KeptWhere(watchedControllers, *UpdatingControllers(),
                     [](const Controller* controller) { return !controller->onlyDraws; });
}

std::shared_ptr<const std::vector<Scene::Busy>> Scene::BusyControllers() {
    std::shared_ptr<const std::vector<Controller*>> all = Controllers();
    if (!busyControllers) {
        auto busy = std::make_shared<std::vector<Busy>>();
        for (std::size_t i = 0; i < all->size(); ++i) {
            // A runner that has emptied stays listed through everBusy, so taking and finishing
            // tasks again does not force a new list each time.
            if ((*all)[i]->everBusy || !(*all)[i]->runner.empty()) {
                busy->push_back({(*all)[i], i});
            }
        }
        busyControllers = std::move(busy);
    }
    return busyControllers;
}

void Scene::RunnerTookWork() {
    // StepRunners notices this during its walk, as its own copy no longer equals the member.
    busyControllers.reset();
}
