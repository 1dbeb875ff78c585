/*
 * Stands in for an ad network in tests: calls are logged by name in order, and a shown video lasts
 * until the test ends it. ShowRewardedVideo sets showing, and WatchToTheEnd or CloseEarly clears
 * it and raises the events.
 */
#include "platform/fake/ScriptedAdNetwork.h"

void ScriptedAdNetwork::SetClientSideCallbacks(bool enabled) {
    calls.push_back(enabled ? "SetClientSideCallbacks" : "SetClientSideCallbacksOff");
}

void ScriptedAdNetwork::RequestAdvertiserId() { calls.push_back("RequestAdvertiserId"); }

void ScriptedAdNetwork::ValidateIntegration() { calls.push_back("ValidateIntegration"); }

void ScriptedAdNetwork::Init(const std::string& key) {
    appKey = key;
    calls.push_back("Init");
}

// A video on screen still counts as ready, so that a second request replaces its reward.
bool ScriptedAdNetwork::IsRewardedVideoAvailable() { return available; }

void ScriptedAdNetwork::ShowRewardedVideo() {
    calls.push_back("Show");
    showing = true;
}

void ScriptedAdNetwork::OnApplicationPause(bool isPaused) {
    paused = isPaused;
    calls.push_back(isPaused ? "Pause" : "Resume");
}

void ScriptedAdNetwork::WatchToTheEnd() {
    // Without a showing video no event is raised, so one show yields at most one close.
    if (!showing) {
        return;
    }
    // Cleared before the events, so that a handler that shows another video leaves showing true.
    showing = false;
    onRewardedVideoEarned.Invoke("DefaultRewardedVideo");
    onRewardedVideoClosed.Invoke();
}

void ScriptedAdNetwork::CloseEarly() {
    if (!showing) {
        return;
    }
    showing = false;
    onRewardedVideoClosed.Invoke();
}
