/*
 * Plays the bird's two animations and reports taps, telling rest from work by the name of the
 * animation now playing rather than by a flag of its own.
 */
#include "production/BirdController.h"

#include "platform/engine/Animator.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kFull = "idle_full";

}  // namespace

void BirdController::StartCooking() {
    if (animator != nullptr) {
        animator->Play("fruit_take_drop", true);
    }
}

void BirdController::LookAtWasel() {
    if (animator != nullptr) {
        animator->Play(kFull, true);
    }
}

void BirdController::ClickOnBird() {
    // Without an animator the tap is reported as active.
    bool resting = animator != nullptr && animator->animationName() == kFull;
    Tracking::Instance().AnimalInteraction("ClickBird", resting ? "notActive" : "active");
}

void BirdController::RequiredFields(Wiring& wiring) const { wiring.Need("animator", animator); }
