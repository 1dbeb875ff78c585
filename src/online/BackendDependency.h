#pragma once

#include <string>

#include "platform/backend/Pending.h"
#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Backend;

// Checks once per run that the backend's components are usable and announces it; the online
// services wait for that announcement before they touch the backend.
class BackendDependency : public Singleton<BackendDependency> {
public:
    // The status the component check reports when the backend is usable.
    static constexpr const char* kAvailable = "available";

    // Wired by the scene builder; without one the check fails and nothing is announced.
    Backend* backend = nullptr;
    // The operator chose to play with no backend: nothing is checked or announced, and that is no fault.
    bool backendOff = false;
    // Raised at most once per run, when the check reports the backend usable.
    Event<> OnDependencySuccess;

    void Awake() override;
    void Start() override;

    // True once OnDependencySuccess was raised, so that late subscribers can ask.
    bool IsReady() const;
    // True once the check has ended, usable or not.
    bool IsChecked() const { return checked; }

    // Asks the backend to check its components and waits for the answer.
    Task CheckDependency();

private:
    bool kept = false;
    bool ready = false;
    bool checked = false;
};
