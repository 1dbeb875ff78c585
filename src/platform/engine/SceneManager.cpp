/*
 * Runs one scene at a time and replaces it only at the end of a frame. LoadScene and
 * LoadSceneAsync merely record a request, as a name or as a pending operation; Frame advances the
 * active scene and then lets EndOfFrame build and activate what was requested. A direct switch
 * cancels a background load, while a background load is refused if either kind is waiting. While
 * paused, Frame returns early, so requests wait too.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/engine/Log.h"

SceneManager::~SceneManager() {
    if (loading) {
        // Code still holding the shared operation sees it done and failed instead of pending
        // forever.
        Fail(*loading->operation);
        loading.reset();
    }
    active.reset();
}

void SceneManager::Register(const std::string& name, std::function<void(Scene&)> builder) {
    builders[name] = std::move(builder);
}

bool SceneManager::HasScene(const std::string& name) const {
    return builders.count(name) > 0;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Get().error("There is no scene named \"{0}\"", name);
        return false;
    }
    switchTo = name;
    if (loading) {
        Fail(*loading->operation);
        loading.reset();
    }
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto operation = std::make_shared<SceneLoadOperation>(name);
    if (!HasScene(name)) {
        Log::Get().error("There is no scene named \"{0}\"", name);
        Fail(*operation);
        return operation;
    }
    if (loading || !switchTo.empty()) {
        Log::Get().error("Scene \"{0}\" cannot load while another scene is loading", name);
        Fail(*operation);
        return operation;
    }
    loading = std::make_unique<Pending>(Pending{operation, nullptr});
    return operation;
}

void SceneManager::Frame(double deltaTime) {
    if (paused) {
        return;
    }
    if (active) {
        active->Frame(deltaTime);
    }
    EndOfFrame();
}

Scene::Outlook SceneManager::Look(double deltaTime) {
    // Skipped frames do not reach EndOfFrame, so a waiting switch must report the default outlook
    // or it would be put off.
    if (paused || !switchTo.empty() || loading) {
        return {};
    }
    if (!active) {
        Scene::Outlook none;
        none.idleFrames = std::numeric_limits<std::uint64_t>::max();
        return none;
    }
    return active->Look(deltaTime);
}

void SceneManager::Skip(std::uint64_t frames, double deltaTime) {
    if (active && !paused) {
        active->Skip(frames, deltaTime);
    }
}

void SceneManager::Pause(bool pause) {
    if (paused == pause) {
        return;
    }
    paused = pause;
    if (active) {
        active->BroadcastPause(pause);
    }
}

void SceneManager::Quit() {
    if (quitting) {
        return;
    }
    quitting = true;
    if (active) {
        active->BroadcastQuit();
    }
}

bool SceneManager::Back() { return active && !paused && active->Back(); }

bool SceneManager::Swipe(SwipeDirection direction) { return active && !paused && active->Swipe(direction); }

void SceneManager::DontDestroyOnLoad(Node* node) {
    if (node == nullptr || node->parent() == nullptr) {
        Log::Get().error("Only a node below a scene root can be kept across scenes");
        return;
    }
    Scene* scene = node->scene();
    if (node->parent() != &scene->root()) {
        node->SetParent(scene->root());
    }
    bool known = std::any_of(persistent.begin(), persistent.end(), [&](const WeakRef<Node>& kept) {
        return kept.Get() == node;
    });
    if (!known) {
        persistent.push_back(node);
    }
}

void SceneManager::EndOfFrame() {
    if (!switchTo.empty()) {
        // Cleared before building, so a LoadScene call made by the builder or a waking controller
        // stays queued for the next frame's end.
        std::string name = std::exchange(switchTo, {});
        Activate(Build(name));
        return;
    }
    if (!loading) {
        return;
    }
    // Built once and kept while activation is held back; with activation allowed from the start,
    // building and activating fall in the same frame end.
    if (!loading->scene) {
        loading->scene = Build(loading->operation->sceneName());
        loading->operation->amount = 0.9f;
    }
    if (loading->operation->allowSceneActivation) {
        // Taken out of loading first, so that controllers waking in Activate can request another
        // scene without failing this operation or being refused because of it. The operation turns
        // done only after they have woken.
        auto finished = std::move(loading);
        Activate(std::move(finished->scene));
        finished->operation->amount = 1.0f;
        finished->operation->done = true;
    }
}

std::unique_ptr<Scene> SceneManager::Build(const std::string& name) {
    auto scene = std::make_unique<Scene>(name);
    scene->owner = this;
    scene->SetDrawn(drawn);
    // Held open until activation, so that nothing in the new scene wakes before it is current.
    scene->BeginBuild();
    // The lookup would throw for an unknown name; both load methods check HasScene first and no
    // builder is ever removed.
    builders.at(name)(*scene);
    return scene;
}

void SceneManager::Activate(std::unique_ptr<Scene> next) {
    // Drops references to nodes destroyed since, as the loop below dereferences each one. The rest
    // must change parent before the old scene is reset, or they would go down with it.
    persistent.erase(std::remove_if(persistent.begin(), persistent.end(), [](const WeakRef<Node>& kept) {
        return !kept;
    }), persistent.end());
    for (auto& kept : persistent) {
        kept->SetParent(next->root());
    }
    // Torn down while still current, so that its OnDestroy code finds its own services.
    active.reset();
    active = std::move(next);
    Scene::SetCurrent(active.get());
    active->EndBuild();
}

void SceneManager::Fail(SceneLoadOperation& operation) {
    operation.failure = true;
    operation.done = true;
}

void SceneManager::SetDrawn(bool value) {
    drawn = value;
    if (active) {
        active->SetDrawn(value);
    }
}
