#pragma once

#include <string>
#include <utility>

// A scene being loaded in the background. progress runs 0 to 0.9 while it loads and stays at
// 0.9 while activation is held back; it is 1 and isDone true once the scene is active.
// A load that cannot happen (unknown name, or replaced by another load) is done and failed.
class SceneLoadOperation {
public:
    // False holds the loaded scene back; it becomes active at the end of the first frame on
    // which this is true and loading has finished.
    bool allowSceneActivation = true;

    explicit SceneLoadOperation(std::string sceneName) : name(std::move(sceneName)) {}

    const std::string& sceneName() const { return name; }
    float progress() const { return amount; }
    bool isDone() const { return done; }
    bool failed() const { return failure; }

private:
    friend class SceneManager;

    std::string name;
    float amount = 0.0f;
    bool done = false;
    bool failure = false;
};
