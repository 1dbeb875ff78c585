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

namespace {

const BoostController kNoBoost;

}  // namespace

void TransporterController::Initialize(KitchenController& kitchen) {
    kitchenController = &kitchen;
    Node* parent = node()->parent();
    restingPosition = node()->localPosition();
    if (parent != nullptr && kitchen.exploitedPoint != nullptr && kitchen.gatheringPoint != nullptr) {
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
            walkingSpeed = figures.walkingSpeed * speed * movement;
        } else if (clip == "take_fruit") {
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
    do {
        isIdle = false;
        ApplyAnimationSpeed("walk_no_fruit", boost().walkingSpeedBoost);
        Task toFruit = WalkTo(exploitedPoint);
        co_await toFruit;

        // The harvest: the wait is what the last take step left, less the take step itself.
        birdController->StartCooking();
        basketController->Fill();
        float harvest = boost().cookingSpeedBoost;
        ApplyAnimationSpeed("idle", harvest);
        co_await Wait(static_cast<double>(cookingTime - kTakeSeconds / harvest));

        float take = boost().cookingSpeedBoost;
        ApplyAnimationSpeed("take_fruit", take);
        co_await Wait(static_cast<double>(kTakeSeconds / take));

        birdController->LookAtWasel();
        basketController->Empty();
        TurnAround();
        ApplyAnimationSpeed("walk_fruit", boost().walkingSpeedBoost);
        Task toStop = WalkTo(gatheringPoint);
        co_await toStop;

        float drop = boost().walkingSpeedBoost;
        ApplyAnimationSpeed("drop_fruit", drop);
        kitchenController->SetBox(true);
        kitchenController->SetCash(kitchenController->kitchenProperties.transporterCapacity);
        co_await Wait(static_cast<double>(kDropSeconds / drop));

        TurnAround();
        ApplyAnimationSpeed("walk_no_fruit", boost().walkingSpeedBoost);
        Task home = WalkTo(restingPosition);
        co_await home;
    } while (kitchenController->hasManager());
    ApplyAnimationSpeed("idle", 1.0f);
    isIdle = true;
}

Task TransporterController::WalkTo(Vec2 point) {
    Node* body = node();
    while (body->localPosition() != point) {
        co_await NextFrame();
        if (!(walkingSpeed > 0.0f)) {
            Log::Get().error("Carrier {0} walks at {1} units a second; it is put where it was going", body->name(),
                             walkingSpeed);
            body->SetLocalPosition(point);
            break;
        }
        Scene* scene = body->scene();
        float step = static_cast<float>(scene != nullptr ? scene->deltaTime() : 0.0) * walkingSpeed;
        Vec2 from = body->localPosition();
        Vec2 towards = point - from;
        float left = std::hypot(towards.x, towards.y);
        body->SetLocalPosition(step >= left ? point : from + towards * (step / left));
    }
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
