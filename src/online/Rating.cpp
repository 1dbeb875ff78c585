/*
 * Brings up the rating prompt when the branch count crosses its threshold, and reports what the
 * player does with it to analytics. OnBranchCountChange starts a task that waits until
 * OtherPopupOpen turns false and then calls Show; Rate and Close take the prompt away again.
 */
#include "online/Rating.h"

#include "platform/engine/BackHandler.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/system/SystemServices.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kScreenName = "RateUsPopup";

}  // namespace

void Rating::RequiredFields(Wiring& wiring) const {
    wiring.Need("popup", popup).Need("androidAppURL", !androidAppURL.empty()).Need("system", system);
}

void Rating::Show(bool value) {
    if (popup == nullptr) {
        return;
    }
    popup->SetActive(value);
    Tracking* tracking = Tracking::TryInstance();
    if (tracking == nullptr) {
        return;
    }
    if (value) {
        tracking->ScreenVisit(kScreenName, "Popups");
    } else {
        tracking->InteractionEvent("ClosePopup", kScreenName);
    }
}

void Rating::Rate() {
    if (Tracking* tracking = Tracking::TryInstance()) {
        tracking->SimpleEvent("RateUs");
    }
    // Hidden directly rather than through Show(false), so a rating is not reported as a ClosePopup
    // too.
    if (popup != nullptr) {
        popup->SetActive(false);
    }
    if (system == nullptr || !system->OpenUrl(androidAppURL)) {
        Log::Get().warn("The game's page {0} could not be opened", androidAppURL);
    }
}

void Rating::Close() { Show(false); }

void Rating::OnBranchCountChange(int count) {
    // The first count only replaces -1, so a saved tree with 7 branches stays quiet. After that 4
    // to 5 or 3 to 6 counts as the opening, 5 to 6 does not.
    bool opened = knownCount >= 0 && knownCount < kRatingBranch && count >= kRatingBranch;
    knownCount = count;
    if (opened && !waiting.IsRunning()) {
        waiting = StartTask(ShowWhenScreenIsBare());
    }
}

bool Rating::OtherPopupOpen() const {
    if (scene() == nullptr) {
        return false;
    }
    // Asked every frame while the prompt waits: the scene's kept list, not a walk of the tree.
    std::shared_ptr<const std::vector<BackHandler*>> handlers = scene()->CachedObjectsOfType<BackHandler>();
    for (const BackHandler* handler : *handlers) {
        const Node* shown = handler->node();
        // The prompt's own node is left out so that it cannot hold itself back; hidden nodes and
        // those being destroyed cover nothing.
        if (shown != popup && shown->activeInHierarchy() && !shown->isDestroying()) {
            return true;
        }
    }
    return false;
}

Task Rating::ShowWhenScreenIsBare() {
    // A popup that the same opening brings up (a milestone's reward) shows first.
    co_await NextFrame();
    auto bare = WaitUntil([this] { return !OtherPopupOpen(); });
    co_await bare;
    Show(true);
}
