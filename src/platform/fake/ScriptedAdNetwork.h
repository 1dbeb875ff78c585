#pragma once

#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"

// An ad network for tests: it has a video when told to, and a shown video ends only when the
// test says how (watched to the end, or closed early). It records every call it received. A second
// show while one is on screen keeps that one.
class ScriptedAdNetwork : public AdNetwork {
public:
    bool available = true;
    bool showing = false;
    bool paused = false;
    std::string appKey;
    // The calls in order, by name: "SetClientSideCallbacks", "Init", "Show", "Pause", "Resume"...
    std::vector<std::string> calls;

    void SetClientSideCallbacks(bool enabled) override;
    void RequestAdvertiserId() override;
    void ValidateIntegration() override;
    void Init(const std::string& key) override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;
    void OnApplicationPause(bool isPaused) override;

    // The showing video played to its end: the reward event, then the close event.
    void WatchToTheEnd();
    // The player closed the showing video before its end: only the close event.
    void CloseEarly();
};
