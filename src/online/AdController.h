#pragma once

#include <functional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"

class AdNetwork;

// The game's one connection to the ad network: starts it, forwards the app's pause state, and
// plays rewarded videos. A reward that has no video ready is granted at once.
class AdController : public Singleton<AdController> {
public:
    // The build's application key for the network.
    static constexpr const char* kAppKey = "5f3a9c1e";

    // Wired by the scene builder; without a network no video is ever ready.
    AdNetwork* network = nullptr;
    std::string appKey = kAppKey;
    // The reward of the latest request that started a video.
    std::function<void()> rewardEvent;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    bool rewardedVideoAvailability() const;
    bool GetRewardAvailable() const { return rewardedVideoAvailability(); }
    // Plays a rewarded video and runs `cb` once the network says it was earned; with no video
    // ready, runs `cb` (when there is one) before returning.
    void ShowRewardVideoAd(std::function<void()> cb);

private:
    void Subscribe();

    AdNetwork* subscribed = nullptr;
    Event<std::string>::Token earnedToken;
    Event<>::Token closedToken;
};
