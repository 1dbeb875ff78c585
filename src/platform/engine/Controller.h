#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskRunner.h"
#include "platform/engine/Wiring.h"

// A component with a lifecycle and tasks: the game's services and view logic derive from it.
// Awake runs once when the scene (or template) that holds it is built, active or not, or at once
// when it is added to a built scene. OnEnable/OnDisable follow "active in hierarchy and enabled".
// Start runs once, before the first Update; Update runs each frame while active and enabled.
// Tasks run whether the node is active or not, and end with the controller.
class Controller : public Component {
public:
    Controller() { controller = true; }
    ~Controller() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // An override must not call this one: the scene stops calling a controller whose Update is
    // this empty one.
    virtual void Update(double deltaTime);
    virtual void OnDisable() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // Runs the task at once up to its first wait; the frames resume it from then on.
    TaskHandle StartTask(Task task);
    void StopAllTasks();
    TaskRunner& tasks() { return runner; }
    // Whether the next Update may change what the game does. A controller whose Update only
    // brings a picture along (a figure's pose, a drifting cloud) or has nothing to do answers
    // false, so that a headless run may pass over frames in which nothing else happens.
    virtual bool UpdateIsDue() const { return hasUpdate; }

    bool enabled() const { return enabledSelf; }
    void SetEnabled(bool enabled);
    // Enabled, and its node active in the hierarchy.
    bool isActiveAndEnabled() const { return enabledSelf && node() != nullptr && node()->activeInHierarchy(); }

protected:
    // For a controller whose Update only ever moves a picture along: its UpdateIsDue is false for
    // good, so a look at the coming frames need not ask it.
    void UpdateOnlyDraws() { onlyDraws = true; }

    // Lists the references the scene builder must have set; each one left unset is logged once,
    // with the node's path, when the controller wakes.
    virtual void RequiredFields(Wiring& wiring) const { (void)wiring; }

private:
    friend class Node;
    friend class Scene;

    void RunAwake();
    void ReportMissingWiring() const;
    void RefreshEnabledState();
    void RunStartIfDue();
    // Woken, shown and not yet started nor destroyed.
    bool StartIsDue() const { return awoken && !started && !destroyed && isActiveAndEnabled(); }
    void RunDestroy();

    TaskRunner runner;
    bool enabledSelf = true;
    bool awoken = false;
    bool started = false;
    // Whether OnEnable was the last of OnEnable/OnDisable to run.
    bool enabledState = false;
    bool destroyed = false;
    // False once the empty Update has run: the dynamic type does not override it.
    bool hasUpdate = true;
    bool onlyDraws = false;
    // Its runner has had a task: the scene keeps it among the busy ones from then on, so that its
    // runner going idle and busy again does not make that list again.
    bool everBusy = false;
};
