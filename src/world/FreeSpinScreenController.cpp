/*
 * Runs the free-spin offer: showing it resets its buttons, and either answer hides it and reports
 * the click with the hub's current branch count. Claiming also adds a spin to the wheel screen's
 * counter and opens that screen; skipping plays a sound instead.
 */
#include "world/FreeSpinScreenController.h"

#include <string>

#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Node.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"
#include "world/SpinWheelScreenController.h"

namespace {

std::string BranchCountText() { return std::to_string(GameManager::Instance().BranchCount()); }

}  // namespace

void FreeSpinScreenController::OnEnable() {
    SetShown(FreeButton, true);
    SetShown(claimButton, false);
}

void FreeSpinScreenController::Show() { node()->SetActive(true); }

void FreeSpinScreenController::SetTotalToucan(int totalToucan) {
    GameUtilities::String::ToText(totalCatchToucanText, "CATCH #" + std::to_string(totalToucan));
    // The instruction shows for totals up to 4 and disappears from 5 on.
    SetShown(instruction, totalToucan < kInstructionBelow);
}

void FreeSpinScreenController::ClickOnFreeClaim() {
    // Once the offer is hidden, a repeated click ends here, so one showing cannot grant two spins.
    if (!node()->activeSelf()) {
        return;
    }
    node()->SetActive(false);
    if (spinScreen != nullptr) {
        // Adds to the spins already held instead of replacing them, and does so before the wheel
        // opens.
        spinScreen->SetSpinCounter(spinScreen->spinCounter() + 1);
        spinScreen->OpenScreen();
    }
    Tracking::Instance().ClickItemEvent("Free_Spin_CTA_Claim_No_Ad", BranchCountText());
}

void FreeSpinScreenController::ClickOnSkip() {
    if (!node()->activeSelf()) {
        return;
    }
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Popup");
    }
    node()->SetActive(false);
    Tracking::Instance().ClickItemEvent("Free_Spin_CTA_Skip", BranchCountText());
}

void FreeSpinScreenController::RequiredFields(Wiring& wiring) const {
    wiring.Need("totalCatchToucanText", totalCatchToucanText)
        .Need("instruction", instruction)
        .Need("FreeButton", FreeButton)
        .Need("claimButton", claimButton)
        .Need("spinScreen", spinScreen);
}
