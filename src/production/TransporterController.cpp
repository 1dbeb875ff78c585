/*
 * Runs a carrier's round trip as a task: walk to the fruit, wait out the harvest, take the load,
 * carry it to the stop, drop it and walk home, repeating while the branch has a manager.
 * ApplyAnimationSpeed plays each step's clip and also derives the walking speed or harvest time,
 * so it has to run before the walk that uses the speed. Initialize must come before a trip, which
 * relies on the branch and its three points.
 */
#include "production/TransporterController.h"

#include <cmath>

#include "managers/BoostController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "production/BasketController.h"
#include "production/BirdController.h"
#include "production/KitchenController.h"
#include "shell/Tracking.h"
#include "production/Walk.h"

namespace {

// boost() returns a reference, so the fallback used without a branch has to outlive the call.
const BoostController kNoBoost;

}  // namespace

void TransporterController::Initialize(KitchenController& kitchen) {
    kitchenController = &kitchen;
    Node* parent = node()->parent();
    restingPosition = node()->localPosition();
    if (parent != nullptr && kitchen.exploitedPoint != nullptr && kitchen.gatheringPoint != nullptr) {
        // WalkTo moves the node by its local position, so the branch's markers are converted into
        // the parent's space.
        exploitedPoint = parent->InverseTransformPoint(kitchen.exploitedPoint->position());
        gatheringPoint = parent->InverseTransformPoint(kitchen.gatheringPoint->position());
    }
}

void TransporterController::StartWorking() {
    if (!isIdle) {
        return;
    }
    Tracking::Instance().AnimalInteraction("ClickWeasel", "notActive");
    StartTask(Trip());
}

void TransporterController::ClickOnWeasel() {
    Tracking::Instance().AnimalInteraction("ClickWeasel", isIdle ? "notActive" : "active");
}

void TransporterController::ApplyAnimationSpeed(const std::string& clip, float speed) {
    if (kitchenController != nullptr) {
        const KitchenProperties& figures = kitchenController->kitchenProperties;
        if (clip == "walk_no_fruit" || clip == "walk_fruit") {
            // A figure of 2 at speed 1.5 with movement 100 gives 300 local units a second. WalkTo
            // watches this value and plans anew when it changes during a walk.
            walkingSpeed = figures.walkingSpeed * speed * movement;
        } else if (clip == "take_fruit") {
            // A load of 60 at a working speed of 10 and speed 2 takes 60 / 20 = 3 seconds. Clips
            // other than the walks and this one leave both values alone.
            cookingTime = static_cast<float>(figures.transporterCapacity /
                                             (figures.workingSpeed * static_cast<double>(speed)));
        }
    }
    if (animator != nullptr) {
        animator->timeScale = speed;
        animator->Play(clip, true);
    }
}

const BoostController& TransporterController::boost() const {
    return kitchenController != nullptr ? kitchenController->boostController : kNoBoost;
}

Task TransporterController::Trip() {
    // The manager is checked after the walk home, so an unmanaged carrier makes one full trip per
    // start, and one that loses its manager still finishes its round.
    do {
        isIdle = false;
        ApplyAnimationSpeed("walk_no_fruit", boost().walkingSpeedBoost);
        Task toFruit = WalkTo(*node(), exploitedPoint, walkingSpeed);
        co_await toFruit;

        // The harvest: the wait is what the last take step left, less the take step itself.
        birdController->StartCooking();
        basketController->Fill();
        float harvest = boost().cookingSpeedBoost;
        ApplyAnimationSpeed("idle", harvest);
        // With a cookingTime of 3 and a boost of 2 this waits 2.5 seconds, and the take step adds
        // the remaining 0.5.
        co_await Wait(static_cast<double>(cookingTime - kTakeSeconds / harvest));

        // Read again because the boost may have changed during the harvest; the take clip also
        // works out cookingTime for the next round.
        float take = boost().cookingSpeedBoost;
        ApplyAnimationSpeed("take_fruit", take);
        co_await Wait(static_cast<double>(kTakeSeconds / take));

        birdController->LookAtWasel();
        basketController->Empty();
        TurnAround();
        ApplyAnimationSpeed("walk_fruit", boost().walkingSpeedBoost);
        Task toStop = WalkTo(*node(), gatheringPoint, walkingSpeed);
        co_await toStop;

        float drop = boost().walkingSpeedBoost;
        ApplyAnimationSpeed("drop_fruit", drop);
        kitchenController->SetBox(true);
        // The load enters the box as the drop begins, at the capacity of this moment, so an
        // upgrade made during the trip counts.
        kitchenController->SetCash(kitchenController->kitchenProperties.transporterCapacity);
        co_await Wait(static_cast<double>(kDropSeconds / drop));

        // The second turn of the trip; together with the one at the fruit it leaves the figure
        // facing as it set out.
        TurnAround();
        ApplyAnimationSpeed("walk_no_fruit", boost().walkingSpeedBoost);
        Task home = WalkTo(*node(), restingPosition, walkingSpeed);
        co_await home;
    } while (kitchenController->hasManager());
    ApplyAnimationSpeed("idle", 1.0f);
    isIdle = true;
}

void TransporterController::TurnAround() {
    if (animator != nullptr) {
        Node* figure = animator->node();
        figure->SetFlipped(!figure->flipped());
    }
}

void TransporterController::RequiredFields(Wiring& wiring) const {
    wiring.Need("animator", animator)
        .Need("movement", movement > 0.0f)
        .Need("birdController", birdController)
        .Need("basketController", basketController);
}
