/*
 * Flies one toucan across its layer with two tweens, keeps its separate tap area on top of it, and
 * handles the taps. SetToucan places the bird and starts both tweens; the end of the crossing
 * calls Remove, which destroys the bird. Whether the basket's node is active is the one record of
 * a basket still to catch, read by both the catch and the reports.
 */
#include "world/ToucanHandler.h"

#include <string>
#include <utility>

#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Node.h"
#include "platform/engine/Random.h"
#include "platform/engine/TweenManager.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kActive = "AnimalStateOnClick_Active";
constexpr const char* kNotActive = "AnimalStateOnClick_notActive";

void PlaySound(const char* clip) {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play(clip);
    }
}

}  // namespace

void ToucanHandler::SetToucan(float height, bool isLTR, bool isWithBasket, Node& toucanParent) {
    Node& bird = myTransfrom != nullptr ? *myTransfrom : *node();
    if (toucanAnim != nullptr) {
        toucanAnim->Play(isWithBasket ? kFlightHeavy : kFlightNormal, true);
    }
    if (basketButton != nullptr) {
        basketButton->node()->SetActive(isWithBasket);
    }
    bird.SetParent(toucanParent);
    if (tapArea != nullptr && tapLayer != nullptr) {
        tapArea->SetParent(*tapLayer);
    }
    float from = isLTR ? -kFlightReach : kFlightReach;
    bird.SetLocalPosition({from, height});
    bird.SetLocalScale(kScale);
    // The figure faces right: mirrored, it faces the way it flies from the right.
    bird.SetFlipped(!isLTR);

    // The two tweens share the bird's position: each writes one axis and reads the other back, so
    // neither undoes the other's move. Both are targeted at the bird so that Remove can stop them
    // together.
    TweenManager& tweens = TweenManager::For(bird);
    Node* flying = &bird;
    tweens.Float(from, -from, toucanTime, [flying](float x) { flying->SetLocalPosition({x, flying->localPosition().y}); })
        .SetTarget(flying)
        .OnComplete([this] { Remove(); });
    float bob = random != nullptr ? random->Range(kBobLeast, kBobMost) : kBobLeast;
    // A crossing of 9 seconds gives 1.5 seconds one way, so the bird rises and sinks three times
    // on its way.
    Tween& bobbing = tweens.Float(height, height + bob, toucanTime * kBobShare,
                                  [flying](float y) { flying->SetLocalPosition({flying->localPosition().x, y}); });
    bobbing.SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetTarget(flying);
    movesequence = &bobbing;
    // Puts the tap area on the bird at once, without waiting for the next update.
    Update(0.0);
}

void ToucanHandler::Update(double) {
    // A tap area still below this node moves along with it and needs no copying.
    if (tapArea == nullptr || tapArea->IsChildOf(*node())) {
        return;
    }
    Node& bird = myTransfrom != nullptr ? *myTransfrom : *node();
    // Local values are copied unconverted, so taps match the picture as long as tapLayer and
    // toucanParent share origin and scale.
    tapArea->SetLocalPosition(bird.localPosition());
    tapArea->SetLocalScale(bird.localScale());
    tapArea->SetFlipped(bird.flipped());
}

void ToucanHandler::OnDestroy() {
    // Once moved to tapLayer, the tap area is no longer destroyed along with this node, so it has
    // to be removed here.
    if (tapArea != nullptr && !tapArea->IsChildOf(*node()) && !tapArea->isDestroying()) {
        tapArea->Destroy();
    }
}

void ToucanHandler::SetToucanBasketEvent(std::function<void()> cb) { basketEvent = std::move(cb); }

void ToucanHandler::ClickOnToucan() { PlaySound("flight_tap"); }

void ToucanHandler::TrackEvent() { Report(HasBasket() ? kActive : kNotActive); }

void ToucanHandler::CatchBasket() {
    if (!HasBasket()) {
        return;
    }
    Report(kActive);
    PlaySound("bag_blast");
    if (toucanAnim != nullptr) {
        toucanAnim->Play(kFlightNormal, true);
    }
    basketButton->node()->SetActive(false);
    // The basket is hidden and the callback moved out before it runs, so a second tap or a call
    // back into this method finds nothing left to pay. A moved-from function has no specified
    // content, hence the explicit null.
    std::function<void()> caught = std::move(basketEvent);
    basketEvent = nullptr;
    if (caught) {
        caught();
    }
}

bool ToucanHandler::HasBasket() const { return basketButton != nullptr && basketButton->node()->activeSelf(); }

void ToucanHandler::Report(const char* state) {
    Tracking::Instance().InteractionEvent("ClickToucan", state, std::to_string(GameManager::Instance().BranchCount()));
}

void ToucanHandler::Remove() {
    Node& bird = myTransfrom != nullptr ? *myTransfrom : *node();
    // The bobbing loops without end and would go on writing to the destroyed bird.
    TweenManager::For(bird).KillTweensOf(&bird);
    bird.Destroy();
}

void ToucanHandler::RequiredFields(Wiring& wiring) const {
    wiring.Need("toucanAnim", toucanAnim).Need("toucanButton", toucanButton).Need("basketButton", basketButton);
}
