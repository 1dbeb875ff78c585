#include "online/Rating.h"

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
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
    if (popup != nullptr) {
        popup->SetActive(false);
    }
    if (system == nullptr || !system->OpenUrl(androidAppURL)) {
        Log::Get().warn("The game's page {0} could not be opened", androidAppURL);
    }
}

void Rating::Close() { Show(false); }

void Rating::OnBranchCountChange(int count) {
    bool opened = knownCount >= 0 && knownCount < kRatingBranch && count >= kRatingBranch;
    knownCount = count;
    if (opened) {
        Show(true);
    }
}
