#include "platform/engine/Scene.h"

#include <cmath>
#include <utility>

#include "platform/engine/BackHandler.h"
#include "platform/engine/Controller.h"
#include "platform/engine/FrameCounter.h"
#include "platform/engine/Log.h"
#include "platform/engine/SwipeHandler.h"

std::atomic<Scene*> Scene::current{nullptr};

Scene::BuildScope::BuildScope(Scene& scene) : scene(scene) {
    scene.BeginBuild();
}

Scene::BuildScope::~BuildScope() {
    scene.EndBuild();
}

Scene::Scene(std::string name) : sceneName(std::move(name)), rootNode(new Node(sceneName)) {
    rootNode->rootOf = this;
}

Scene::~Scene() {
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
    awaitingAwake.clear();
    nodesToDestroy.clear();
    componentsToDestroy.clear();
    rootNode.reset();
    Scene* self = this;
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
    if (inFrame) {
        Log::Get().error("Scene \"{0}\" was asked for a frame inside one of its frames", sceneName);
        return;
    }
    if (!std::isfinite(deltaTime) || deltaTime < 0.0) {
        deltaTime = 0.0;
    }
    inFrame = true;
    std::uint64_t frame = FrameCounter::BeginFrame();
    ++frames;
    lastDelta = deltaTime;
    playTime += deltaTime;

    // Taken once: controllers added during this frame start on the next one, and those destroyed
    // during it are freed only by FlushDestroys, after the last use of this list.
    std::shared_ptr<const std::vector<Controller*>> controllers = Controllers();
    for (Controller* controller : *controllers) {
        controller->RunStartIfDue();
    }
    sceneTasks.Step(frame, deltaTime);
    for (Controller* controller : *controllers) {
        controller->runner.Step(frame, deltaTime);
    }
    tweenManager.Step(frame, deltaTime);
    for (Controller* controller : *controllers) {
        if (controller->started && !controller->destroyed && controller->isActiveAndEnabled()) {
            controller->Update(deltaTime);
        }
    }
    FlushDestroys();
    inFrame = false;
}

void Scene::BroadcastPause(bool paused) {
    std::shared_ptr<const std::vector<Controller*>> controllers = Controllers();
    for (Controller* controller : *controllers) {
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
Handler* TopmostShown(Node& root) {
    std::vector<Handler*> handlers = root.GetComponentsInChildren<Handler>();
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
    BackHandler* handler = TopmostShown<BackHandler>(*rootNode);
    if (handler == nullptr) {
        return false;
    }
    handler->onBack.Invoke();
    return true;
}

bool Scene::Swipe(SwipeDirection direction) {
    SwipeHandler* handler = TopmostShown<SwipeHandler>(*rootNode);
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
    if (buildDepth == 0 || --buildDepth > 0 || awakening) {
        return;
    }
    awakening = true;
    // By index: an Awake may add controllers, which join the end of the list.
    for (std::size_t i = 0; i < awaitingAwake.size(); ++i) {
        if (Controller* controller = awaitingAwake[i].Get()) {
            controller->RunAwake();
        }
    }
    awaitingAwake.clear();
    awakening = false;
}

void Scene::ControllerAdded(Controller& controller) {
    if (buildDepth > 0) {
        awaitingAwake.push_back(&controller);
    } else {
        controller.RunAwake();
    }
}

void Scene::QueueDestroy(Node& node) {
    nodesToDestroy.push_back(&node);
}

void Scene::QueueDestroy(Component& component) {
    componentsToDestroy.push_back(&component);
}

void Scene::FlushDestroys() {
    // OnDestroy may ask for more destroys; they are carried out in the same pass.
    while (!nodesToDestroy.empty() || !componentsToDestroy.empty()) {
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
        parent->DetachChild(node).reset();
    }
}

void Scene::DestroyNow(Component& component) {
    if (auto* controller = dynamic_cast<Controller*>(&component)) {
        controller->RunDestroy();
        controller->StopAllTasks();
    }
    if (Node* holder = component.node()) {
        holder->DetachComponent(component).reset();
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
