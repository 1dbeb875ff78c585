#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Template.h"

class Node;

// The ad network the game asks for rewarded videos. Its events arrive on the main thread.
class AdNetwork {
public:
    virtual ~AdNetwork();

    // Rewards are confirmed to the game itself rather than to a server of the network.
    virtual void SetClientSideCallbacks(bool enabled) = 0;
    // Asks for the device's advertiser id; the game does not use the answer.
    virtual void RequestAdvertiserId() = 0;
    // A diagnostic of the network's set-up, written to the log.
    virtual void ValidateIntegration() = 0;
    // Starts the network with the build's application key (8 lower-case hexadecimal digits).
    virtual void Init(const std::string& appKey) = 0;
    // A rewarded video is ready to be shown now.
    virtual bool IsRewardedVideoAvailable() = 0;
    // Shows the ready video; raises onRewardedVideoEarned when it was watched to the end and
    // onRewardedVideoClosed when it leaves the screen, either way.
    virtual void ShowRewardedVideo() = 0;
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool paused) = 0;
    // The playing scene offers where a network that draws inside the game shows its video, and the
    // template of the video's view, each time the scene is built; networks that open a screen of
    // their own ignore it. The offer lapses when the stage's node is freed.
    virtual void OfferStage(Node& stage, Template video);

    // The player earned the reward; carries the placement's name.
    Event<std::string> onRewardedVideoEarned;
    Event<> onRewardedVideoClosed;
};
