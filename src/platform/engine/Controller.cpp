/*
 * Drives a controller's life cycle and runs its tasks. RunAwake comes first; after it,
 * RefreshEnabledState turns changes of the active state into OnEnable and OnDisable, RunStartIfDue
 * calls Start, and RunDestroy ends it all. The flags awoken, started, enabledState and destroyed
 * guard these steps.
 */
#include "platform/engine/Controller.h"

#include <string>
#include <typeinfo>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TypeName.h"

Controller::~Controller() {
    runner.StopAll();
}

TaskHandle Controller::StartTask(Task task) {
    const bool idle = runner.empty();
    TaskHandle handle = runner.Start(std::move(task));
    // A task may finish within Start and leave the runner empty, which is no work to report.
    // everBusy limits the report to one per controller.
    if (idle && !runner.empty() && !everBusy) {
        everBusy = true;
        if (Scene* owner = scene()) {
            owner->RunnerTookWork();
        }
    }
    return handle;
}

void Controller::StopAllTasks() {
    runner.StopAll();
}

void Controller::Update(double) {
    // Reached only when no override replaces it, so the first call records that there is nothing
    // to update.
    hasUpdate = false;
}

void Controller::SetEnabled(bool enabled) {
    if (enabledSelf == enabled) {
        return;
    }
    enabledSelf = enabled;
    RefreshEnabledState();
}

void Controller::RunAwake() {
    if (awoken || destroyed) {
        return;
    }
    // Set before Awake so that a nested call returns at once; RefreshEnabledState also does
    // nothing until it is set.
    awoken = true;
    ReportMissingWiring();
    Awake();
    RefreshEnabledState();
}

void Controller::ReportMissingWiring() const {
    Wiring wiring;
    RequiredFields(wiring);
    if (wiring.missing().empty()) {
        return;
    }
    std::string path;
    for (const Node* at = node(); at != nullptr; at = at->parent()) {
        // Parents are put in front, giving a path such as "Root/Panel/Button".
        path = path.empty() ? at->name() : at->name() + "/" + path;
    }
    std::string type = ReadableTypeName(typeid(*this));
    for (const std::string& field : wiring.missing()) {
        Log::Get().error("{0}: {1}.{2} {3}", path, type, field, kNotWired);
    }
}

void Controller::RefreshEnabledState() {
    if (!awoken || destroyed) {
        return;
    }
    bool now = isActiveAndEnabled();
    if (now == enabledState) {
        return;
    }
    // Stored before the callbacks, so a refresh from inside them sees no change and does not
    // repeat them.
    enabledState = now;
    if (now && !started) {
        if (Scene* owner = scene()) {
            owner->StartMayBeDue();
        }
    }
    if (now) {
        OnEnable();
    } else {
        OnDisable();
    }
}

void Controller::RunStartIfDue() {
    if (StartIsDue()) {
        started = true;
        Start();
    }
}

void Controller::RunDestroy() {
    if (destroyed) {
        return;
    }
    // An enabled controller gets OnDisable before OnDestroy; one that never awoke gets no
    // OnDestroy.
    if (enabledState) {
        enabledState = false;
        OnDisable();
    }
    destroyed = true;
    if (awoken) {
        OnDestroy();
    }
}
