/*
 * Runs the backend's component check at start and keeps its outcome in two flags: one for a check
 * that has ended, one for a usable backend. Services that start late ask IsReady; earlier ones are
 * told by the event.
 */
#include "online/BackendDependency.h"

#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"

void BackendDependency::Awake() { kept = KeepFirstInstance(); }

void BackendDependency::Start() {
    if (!kept) {
        return;
    }
    StartTask(CheckDependency());
}

bool BackendDependency::IsReady() const { return ready; }

Task BackendDependency::CheckDependency() {
    if (backendOff) {
        Log::Get().info("playing offline: no backend is set");
        checked = true;
        co_return;
    }
    if (backend == nullptr) {
        Log::Get().error("Could not resolve all backend dependencies: {0}", "no backend");
        checked = true;
        co_return;
    }
    auto status = backend->CheckDependencies();
    co_await WaitForAnswer(status);
    checked = true;
    if (!status->ok()) {
        Log::Get().error("Could not resolve all backend dependencies: {0}", status->error());
        co_return;
    }
    if (status->value() != kAvailable) {
        Log::Get().error("Could not resolve all backend dependencies: {0}", status->value());
        co_return;
    }
    // The check may be asked for again, so a second success stops here and the event stays a
    // single one.
    if (ready) {
        co_return;
    }
    ready = true;
    OnDependencySuccess.Invoke();
}
