#include "platform/engine/Controller.h"

#include <utility>

#include "platform/engine/Node.h"

Controller::~Controller() {
    runner.StopAll();
}

TaskHandle Controller::StartTask(Task task) {
    return runner.Start(std::move(task));
}

void Controller::StopAllTasks() {
    runner.StopAll();
}

void Controller::SetEnabled(bool enabled) {
    if (enabledSelf == enabled) {
        return;
    }
    enabledSelf = enabled;
    RefreshEnabledState();
}

bool Controller::isActiveAndEnabled() const {
    return enabledSelf && node() != nullptr && node()->activeInHierarchy();
}

void Controller::RunAwake() {
    if (awoken || destroyed) {
        return;
    }
    awoken = true;
    Awake();
    RefreshEnabledState();
}

void Controller::RefreshEnabledState() {
    if (!awoken || destroyed) {
        return;
    }
    bool now = isActiveAndEnabled();
    if (now == enabledState) {
        return;
    }
    enabledState = now;
    if (now) {
        OnEnable();
    } else {
        OnDisable();
    }
}

void Controller::RunStartIfDue() {
    if (awoken && !started && !destroyed && isActiveAndEnabled()) {
        started = true;
        Start();
    }
}

void Controller::RunDestroy() {
    if (destroyed) {
        return;
    }
    if (enabledState) {
        enabledState = false;
        OnDisable();
    }
    destroyed = true;
    if (awoken) {
        OnDestroy();
    }
}
