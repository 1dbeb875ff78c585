#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoadOperation.h"
#include "platform/engine/SwipeDirection.h"
#include "platform/engine/WeakRef.h"

// Loads the named scenes and drives the active one. Scene switches happen at the end of a
// frame: the new scene is built, persistent nodes move into it, the old scene is torn down,
// the new one becomes Scene::Current() and its controllers wake. While paused, frames do not
// advance anything (play time stops). The platform layer reads targetFrameRate and
// screenSleepTimeout and calls Frame, Pause and Quit.
class SceneManager {
public:
    // screenSleepTimeout values besides a number of seconds.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleepSetting = -2;

    int targetFrameRate = 60;
    int screenSleepTimeout = kSystemSleepSetting;

    SceneManager() = default;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // The builder creates the scene's nodes and controllers and wires them; the controllers wake
    // after it returns. Builders should not look services up: Awake and Start do.
    void Register(const std::string& name, std::function<void(Scene&)> builder);
    bool HasScene(const std::string& name) const;

    // Switches to the scene at the end of the current (or next) frame. An unknown name is
    // refused with a logged error and changes nothing. Replaces a background load in progress.
    bool LoadScene(const std::string& name);
    // Builds the scene in the background (on the next frame's end) and activates it once the
    // operation allows it. Never null.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);

    void Frame(double deltaTime);
    // The active scene's outlook (Scene::Look); no idle frame while a scene switch is waiting or
    // the app is paused, every one with no scene.
    Scene::Outlook Look(double deltaTime);
    // Passes over frames that Look found idle (Scene::Skip).
    void Skip(std::uint64_t frames, double deltaTime);
    // Forwards OnApplicationPause to every controller of the active scene, persistent ones included.
    void Pause(bool paused);
    bool isPaused() const { return paused; }
    // Forwards OnApplicationQuit and marks the game as quitting for the platform loop.
    void Quit();
    bool isQuitting() const { return quitting; }
    // The Back key, handed to the active scene (see Scene::Back); false when nothing answered it,
    // while paused or with no scene.
    bool Back();
    // A swipe, handed to the active scene likewise (see Scene::Swipe).
    bool Swipe(SwipeDirection direction);

    // Keeps the node (and its subtree) across scene switches; it moves to the root of each new
    // scene. Its tweens stay with the old scene and end there; its tasks go on.
    void DontDestroyOnLoad(Node* node);

    Scene* activeScene() const { return active.get(); }

    // Whether anything draws the scenes (Scene::SetDrawn), for this one and every later scene.
    void SetDrawn(bool drawn);

private:
    struct Pending {
        std::shared_ptr<SceneLoadOperation> operation;
        std::unique_ptr<Scene> scene;
    };

    void EndOfFrame();
    std::unique_ptr<Scene> Build(const std::string& name);
    void Activate(std::unique_ptr<Scene> next);
    static void Fail(SceneLoadOperation& operation);

    std::map<std::string, std::function<void(Scene&)>> builders;
    std::unique_ptr<Scene> active;
    std::string switchTo;
    std::unique_ptr<Pending> loading;
    std::vector<WeakRef<Node>> persistent;
    bool paused = false;
    bool drawn = true;
    bool quitting = false;
};
