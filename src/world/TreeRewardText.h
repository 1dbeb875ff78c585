#pragma once

#include "platform/engine/Controller.h"

// A label that tells how many tree coins a reward is worth ("x15"): the share reward or the
// rewarded video's, from the tuning.
class TreeRewardText : public Controller {
public:
    // Set by the scene builder: the share reward when true, the video's when false.
    bool isShareReward = false;

    // Writes the label on its own node's text.
    void Awake() override;

protected:
    void RequiredFields(Wiring& wiring) const override;
};
