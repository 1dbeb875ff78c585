/*
 * Fills a reward label once, on Awake, so isShareReward has to be set before then.
 */
#include "world/TreeRewardText.h"

#include <string>

#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "economy/Rounding.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "world/TreeController.h"

void TreeRewardText::Awake() {
    const GameProcess& process = GameProcess::Instance();
    float reward = isShareReward ? process.GetTreeRewardForGameSharing() : process.GetTreeRewardByWatchingAd();
    // The product is cut to a whole number, so a part of a coin is dropped from the label.
    GameUtilities::String::ToText(node()->GetComponent<Text>(),
                                  "x" + std::to_string(TruncToInt(reward * TreeController::kCoinsPerTree)));
}

void TreeRewardText::RequiredFields(Wiring& wiring) const {
    wiring.Need("text", node()->GetComponent<Text>() != nullptr);
}
