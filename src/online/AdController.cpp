/*
 * Starts the ad network and turns a request for a rewarded video into a call of the stored reward.
 * That reward runs from the network's earned event, or on the spot when no video is available.
 */
#include "online/AdController.h"

#include <utility>

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Log.h"

void AdController::Start() {
    if (network == nullptr) {
        Log::Get().warn("No ad network is set; rewards are granted without a video");
        return;
    }
    network->SetClientSideCallbacks(true);
    network->RequestAdvertiserId();
    network->ValidateIntegration();
    // Done before Init, so that no event raised while the network starts up is missed.
    Subscribe();
    network->Init(appKey);
}

void AdController::Subscribe() {
    // Remembers which network the tokens belong to, so that OnDestroy unsubscribes from that one.
    subscribed = network;
    earnedToken = network->onRewardedVideoEarned.Subscribe(*this, [this](const std::string&) {
        if (rewardEvent) {
            rewardEvent();
        }
    });
    // Closing brings nothing: a video closed early never raised the reward.
    closedToken = network->onRewardedVideoClosed.Subscribe(*this, [] {});
}

void AdController::OnApplicationPause(bool paused) {
    if (network != nullptr) {
        network->OnApplicationPause(paused);
    }
}

void AdController::OnDestroy() {
    // The network outlives the scene; it must not call into a controller that is gone.
    if (subscribed != nullptr) {
        subscribed->onRewardedVideoEarned.Unsubscribe(earnedToken);
        subscribed->onRewardedVideoClosed.Unsubscribe(closedToken);
        subscribed = nullptr;
    }
}

bool AdController::rewardedVideoAvailability() const {
    return network != nullptr && network->IsRewardedVideoAvailable();
}

void AdController::ShowRewardVideoAd(std::function<void()> cb) {
    if (rewardedVideoAvailability()) {
        // Stored before the video starts, because the earned handler runs whatever rewardEvent
        // holds at that moment.
        rewardEvent = std::move(cb);
        network->ShowRewardedVideo();
        return;
    }
    if (cb) {
        cb();
    }
}
