/*
 * Runs a seller's trip as a task that moves fruit from the lift's pile to the silo's sale. Trip
 * walks to the pile, awaits Load, walks to the counter, awaits Sell and walks home, repeating
 * while the silo's slot has a manager. totalCashTransfer carries the amount between these steps,
 * and at zero Sell returns at once. Initialize has to come first, since the steps read the silo's
 * figures, multipliers and slot through restaurantController.
 */
#include "production/WaiterController.h"

#include <algorithm>
#include <cmath>

#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "managers/ManagerController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/RestaurantController.h"
#include "shell/Tracking.h"
#include "production/Walk.h"

namespace {

constexpr const char* kWalkNoFruit = "walk_no_fruit";
constexpr const char* kWalkFruit = "walk_fruit";
constexpr const char* kTakeFruit = "take_fruit";
constexpr const char* kDropFruit = "drop_fruit";
constexpr const char* kIdle = "idle";
// A long loading or selling ends with this much of its handling animation; a short one is all of it.
constexpr float kHandlingSeconds = 1.0f;

bool IsWalk(const std::string& clip) { return clip == kWalkNoFruit || clip == kWalkFruit; }

// The marker's place in the space of the seller's parent.
Vec2 LocalTo(const Node& parent, const Node* marker) {
    return marker ? parent.InverseTransformPoint(marker->position()) : Vec2{};
}

}  // namespace

void WaiterController::Initialize(ElevatorController* elevator, RestaurantController* restaurant) {
    elevatorController = elevator;
    restaurantController = restaurant;
    Node& self = *node();
    restingPosition = self.localPosition();
    if (self.parent() != nullptr && restaurant != nullptr) {
        exploitedPoint = LocalTo(*self.parent(), restaurant->exploitedPoint);
        gatheringPoint = LocalTo(*self.parent(), restaurant->gatheringPoint);
    }
}

void WaiterController::StartTransport() {
    if (!isIdle) {
        return;
    }
    if (restaurantController == nullptr) {
        Log::Get().error("A seller was sent on a trip before it was initialised");
        return;
    }
    // Set before the task starts, so a second call finds the seller busy whenever Trip's first
    // step runs, and no two trips move the same node.
    isIdle = false;
    StartTask(Trip());
}

void WaiterController::ClickOnWeasel() {
    Tracking::Instance().AnimalInteraction("ClickWeasel", isIdle ? "notActive" : "active");
}

void WaiterController::ApplyAnimationSpeed(const std::string& clip, float speed) {
    // Handling clips pass a time scale fitted to their own wait, which must not alter the walking
    // speed. For a walk, a figure of 0.5 at speed 2 with movement 146 gives 146 canvas units a
    // second.
    if (IsWalk(clip) && restaurantController != nullptr) {
        walkingSpeed = restaurantController->restaurantProperties.walkingSpeed * speed * movement;
    }
    if (animator != nullptr) {
        animator->timeScale = speed;
        animator->Play(clip, true);
    }
}

Task WaiterController::Trip() {
    // A reference, so each walk takes the multipliers as they are when it begins, not as they were
    // at the start of the trip.
    const BoostController& boost = restaurantController->boostController;
    Scene* scene = node()->scene();
    do {
        double started = scene ? scene->time() : 0.0;
        isIdle = false;
        ApplyAnimationSpeed(kWalkNoFruit, boost.walkingSpeedBoost);
        // Cleared each round because Load can return early; a leftover amount would be sold a
        // second time.
        totalCashTransfer = 0.0;
        co_await WalkTo(*node(), exploitedPoint, walkingSpeed);

        co_await Load();

        Turn();
        // Load may have ended with nothing in hand, so the amount picks the clip.
        ApplyAnimationSpeed(totalCashTransfer > 0.0 ? kWalkFruit : kWalkNoFruit, boost.walkingSpeedBoost);
        co_await WalkTo(*node(), gatheringPoint, walkingSpeed);

        co_await Sell();

        Turn();
        ApplyAnimationSpeed(kWalkNoFruit, boost.walkingSpeedBoost);
        co_await WalkTo(*node(), restingPosition, walkingSpeed);
        // A trip over no distance with nothing to carry takes no time; the next one waits a frame.
        if (scene != nullptr && scene->time() == started) {
            // Without this wait a managed seller could start round after round within one frame
            // and hold up the game.
            co_await NextFrame();
        }
    } while (Managed());
    if (animator != nullptr) {
        animator->Play(kIdle, true);
    }
    isIdle = true;
}

// Loading time comes from the pile at arrival; the amount taken from the pile at the end.
Task WaiterController::Load() {
    cashBeforeTransfer = Pile();
    if (cashBeforeTransfer <= 0.0) {
        co_return;
    }
    if (Rate() <= 0.0) {
        Log::Get().error("The silo loads at no speed; the seller leaves the pile empty-handed");
        co_return;
    }
    // A pile of 500, a capacity of 200 and a rate of 50 give 4 seconds: 3 idle, then 1 taking. A
    // pile of 25 gives 0.5 seconds.
    loadingTime = static_cast<float>(std::min(cashBeforeTransfer, Capacity()) / Rate());
    if (loadingTime > kHandlingSeconds) {
        ApplyAnimationSpeed(kIdle, 1.0f);
        co_await Wait(loadingTime - kHandlingSeconds);
        ApplyAnimationSpeed(kTakeFruit, 1.0f);
        co_await Wait(kHandlingSeconds);
    } else {
        // The clip is sped up to fit the short wait: 0.5 seconds plays it at time scale 2.
        ApplyAnimationSpeed(kTakeFruit, 1.0f / loadingTime);
        co_await Wait(loadingTime);
    }
    // Other sellers or the lift may have changed the pile during the wait, so it is read again:
    // 500 on arrival but 120 now means 120 is taken. There is no wait between this read and the
    // subtraction, so another seller's step cannot take the same fruit. A positive pile also means
    // elevatorController is set, as Pile() gives 0 without it.
    cashAfterTransfer = Pile();
    if (cashAfterTransfer > 0.0) {
        totalCashTransfer = std::min(cashAfterTransfer, Capacity());
        elevatorController->SetCash(-totalCashTransfer);
        ShowCarried(totalCashTransfer);
    }
}

Task WaiterController::Sell() {
    if (totalCashTransfer <= 0.0) {
        co_return;
    }
    if (Rate() > 0.0) {
        // The rate is read anew for the sale. Selling 200 at 50 takes 4 seconds, in the reverse
        // order of loading: 1 for the drop, then 3 idle.
        float sellingTime = static_cast<float>(totalCashTransfer / Rate());
        if (sellingTime > kHandlingSeconds) {
            ApplyAnimationSpeed(kDropFruit, 1.0f);
            restaurantController->EnableDIsablePotFruits(true);
            co_await Wait(kHandlingSeconds);
            ApplyAnimationSpeed(kIdle, 1.0f);
            co_await Wait(sellingTime - kHandlingSeconds);
        } else {
            ApplyAnimationSpeed(kDropFruit, 1.0f / sellingTime);
            restaurantController->EnableDIsablePotFruits(true);
            co_await Wait(sellingTime);
        }
    } else {
        Log::Get().error("The silo sells at no speed; the load is sold at once");
    }
    // Paid once the selling time is over. The amount is the plain load; the silo applies the
    // running boosts itself.
    restaurantController->SetCash(totalCashTransfer);
    if (cashText != nullptr) {
        cashText->text.clear();
        cashText->node()->SetActive(false);
    }
}

// Called twice a trip, at the pile and at the counter, so the figure faces its first direction
// again for the next round.
void WaiterController::Turn() {
    if (animatorTransform != nullptr) {
        animatorTransform->SetFlipped(!animatorTransform->flipped());
    }
}

double WaiterController::Capacity() const {
    // The boost scales each seller's own load: 100 at a boost of 1.5 lets it carry 150.
    return restaurantController->restaurantProperties.loadPerWaiter *
           static_cast<double>(restaurantController->boostController.loadExpansionBoost);
}

double WaiterController::Rate() const {
    return restaurantController->restaurantProperties.loadingSpeed *
           static_cast<double>(restaurantController->boostController.loadingSpeedBoost);
}

// Asked after each round, so taking the manager away lets a seller finish its trip and then rest.
bool WaiterController::Managed() const {
    const ManagerController* slot = restaurantController->managerController;
    return slot != nullptr && slot->hasManager;
}

// Without a lift or its saved record the pile counts as empty, and the seller makes the trip
// without a load.
double WaiterController::Pile() const {
    const ElevatorData* record = elevatorController ? elevatorController->elevatorData() : nullptr;
    return record ? record->cash : 0.0;
}

void WaiterController::ShowCarried(double amount) {
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(amount));
        cashText->node()->SetActive(true);
    }
}

void WaiterController::RequiredFields(Wiring& wiring) const {
    wiring.Need("animator", animator)
        .Need("animatorTransform", animatorTransform)
        .Need("cashText", cashText)
        .Need("movement", movement > 0.0f);
}
