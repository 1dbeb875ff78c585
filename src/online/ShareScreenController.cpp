/*
 * Fills the share popup from the saved tree count whenever its node is enabled, and reports
 * visits, closing and share taps to analytics. ShowPopup does not set the texts itself: activating
 * the node leads to OnEnable, which reads the store afresh. Without a store or a saved count the
 * popup shows 0 coins.
 */
#include "online/ShareScreenController.h"

#include <cmath>
#include <string>

#include "online/DynamiclinkController.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "platform/store/PreferenceStore.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kScreenName = "SharePopup";
constexpr const char* kTreeCountKey = "TreeCount";

}  // namespace

void ShareScreenController::RequiredFields(Wiring& wiring) const {
    wiring.Need("treeCoinText", treeCoinText)
        .Need("realTreePlantedText", realTreePlantedText)
        .Need("Header", Header)
        .Need("store", store);
}

void ShareScreenController::OnEnable() {
    if (Tracking* tracking = Tracking::TryInstance()) {
        tracking->ScreenVisit(kScreenName, "Popups");
    }
    float trees = store != nullptr ? store->GetFloat(kTreeCountKey, 0.0f) : 0.0f;
    // One tree is 100 coins, and fractions are dropped: 2.5 trees give 250 coins and, below, 2
    // whole trees.
    auto coins = static_cast<long long>(std::trunc(trees * 100.0f));
    if (treeCoinText != nullptr) {
        treeCoinText->text = std::to_string(coins);
    }
    // At 0 coins the number of trees is left as it was, since the line about real trees is hidden
    // then.
    if (coins != 0 && realTreePlantedText != nullptr) {
        realTreePlantedText->text = std::to_string(static_cast<long long>(std::trunc(trees)));
    }
    if (Header != nullptr) {
        Header->SetActive(coins != 0);
    }
}

void ShareScreenController::ShowPopup() {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Popup");
    }
    node()->SetActive(true);
}

void ShareScreenController::ClosePopup() {
    if (Tracking* tracking = Tracking::TryInstance()) {
        tracking->InteractionEvent("ClosePopup", kScreenName);
    }
    node()->SetActive(false);
}

void ShareScreenController::ClickOnCopyLink() { DynamiclinkController::Instance().StartDynamicLink(LinkType::Copy); }

void ShareScreenController::TrackShareButtonEvent() {
    if (Tracking* tracking = Tracking::TryInstance()) {
        tracking->ClickItemEvent("ClickShare", "ShareScreenShare");
    }
}
