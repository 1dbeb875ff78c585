/*
 * Fetches the remote parameters and copies them to the local store. Start waits for the backend
 * dependency if it is not ready; control then runs through FetchDataAsync, Fetch and FetchComplete
 * to FetchRemoteConfigData, which stores the texts, reports the variants and raises onFetched
 * last.
 */
#include "online/RemoteConfigController.h"

#include "online/BackendDependency.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "shell/Tracking.h"

void RemoteConfigController::Awake() { kept = KeepFirstInstance(); }

void RemoteConfigController::Start() {
    if (!kept) {
        return;
    }
    BackendDependency& dependency = BackendDependency::Instance();
    if (dependency.IsReady()) {
        FetchDataAsync();
        return;
    }
    readyToken = dependency.OnDependencySuccess.Subscribe(*this, [this] { FetchDataAsync(); });
}

void RemoteConfigController::FetchDataAsync() {
    if (backend == nullptr || fetchStarted) {
        return;
    }
    // Never cleared again, so a failed fetch is not repeated by this instance.
    fetchStarted = true;
    StartTask(Fetch());
}

Task RemoteConfigController::Fetch() {
    auto request = backend->Config().FetchAll();
    co_await WaitForAnswer(request);
    FetchComplete(*request);
}

void RemoteConfigController::FetchComplete(const PendingStatus& request) {
    if (!request.ok()) {
        if (request.done()) {
            Log::Get().warn("The remote configuration was not fetched: {0}", request.error());
        }
        return;
    }
    backend->Config().Activate();
    FetchRemoteConfigData();
}

std::string RemoteConfigController::Keep(const RemoteConfigValues::Parameter& parameter) {
    std::string fetched = backend->Config().GetString(parameter.remoteKey);
    // An empty answer leaves the stored text alone, so a value from an earlier run stays in force.
    if (!fetched.empty() && store != nullptr) {
        store->SetString(parameter.localKey, fetched);
    }
    return fetched;
}

void RemoteConfigController::Report(const char* eventName) {
    if (Tracking* tracking = Tracking::TryInstance()) {
        tracking->SimpleEvent(eventName);
    }
}

void RemoteConfigController::FetchRemoteConfigData() {
    if (backend == nullptr) {
        return;
    }
    using Values = RemoteConfigValues;
    Keep(Values::kSharePush);

    std::string fairy = backend->Config().GetString(Values::kFairyButton.remoteKey);
    // Judged by the text just fetched: anything other than kCrystals, an empty answer included,
    // counts as fruits.
    Report(fairy == kCrystals ? kCrystalsFairyEvent : kFruitsFairyEvent);
    Keep(Values::kFairyButton);

    // Held in memory only, and replaced even by an empty answer.
    branchMilestoneData = backend->Config().GetString(Values::kBranchMilestoneRemoteKey);

    Keep(Values::kTapAnimationFairy);

    Keep(Values::kTrustIcon);
    // Read back after Keep, so the event names the choice in force, which may come from an earlier
    // run.
    Report(values().LOGO() == kSustainableGoals ? kSustainableGoalsIconEvent : kPartnerIconEvent);

    Keep(Values::kFreeSpinMessageBody);
    Keep(Values::kFreeSpinMessageTitle);

    Keep(Values::kDailySpinAB);
    Report(values().AllowFreeSpin() ? kFreeSpinOnEvent : kFreeSpinOffEvent);

    onFetched.Invoke();
}
