/*
 * Spawns toucans in an endless task and turns a caught basket into a stored count, a badge and a
 * free-spin offer. A branch count change starts the task once the hub allows it; each round waits,
 * then builds a toucan from the template and hands it its settings. A basket toucan calls back
 * into CatchToucan, whose flag ends both further baskets and further rewards for the run.
 */
#include "world/ToucanController.h"

#include "hub/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "world/FreeSpinScreenController.h"
#include "world/ToucanHandler.h"

void ToucanController::BranchCountChanged(int) {
    if (GameManager::Instance().IsAllowToFlyToucan()) {
        StartGenerateToucan();
    }
}

void ToucanController::StartGenerateToucan() {
    // Branch changes keep arriving after the first start; without this check each would add
    // another spawning loop.
    if (!spawning.IsRunning()) {
        spawning = StartTask(Generate());
    }
}

Task ToucanController::Generate() {
    while (true) {
        co_await Wait(Source().Range(kLeastWait, kWaitsBelow));
        GenerateToucan();
    }
}

ToucanHandler* ToucanController::GenerateToucan(std::optional<bool> withBasket) {
    if (toucanParent == nullptr) {
        Log::Get().error("The toucans have no layer to fly in");
        return nullptr;
    }
    Node* made = Toucan.Instantiate(*toucanParent);
    ToucanHandler* toucan = made != nullptr ? made->GetComponent<ToucanHandler>() : nullptr;
    if (toucan == nullptr) {
        Log::Get().error("The toucan template made no toucan");
        if (made != nullptr) {
            made->Destroy();
        }
        return nullptr;
    }
    Random& draw = Source();
    int height = draw.Range(0, kHeightsBelow);
    bool isLTR = draw.Range(0, 2) == 0;
    // A given withBasket skips this draw, so the draws that follow from the same source shift by
    // one.
    bool drawnBasket = withBasket ? *withBasket : draw.Range(0, kBasketOdds) == 1;
    bool isWithBasket = !catchToucanWithBasket && drawnBasket;
    Log::Get().debug("A toucan sets off{0} at {1:.1f} s of play", isWithBasket ? " with a basket" : "",
                     scene() != nullptr ? scene()->time() : 0.0);
    // SetToucan reads the flight time, the random source and the tap layer, so all three must be
    // set before it.
    toucan->toucanTime = GameManager::Instance().toucanTime();
    toucan->random = &draw;
    toucan->tapLayer = tapLayer;
    toucan->SetToucan(static_cast<float>(height), isLTR, isWithBasket, *toucanParent);
    if (isWithBasket) {
        toucan->SetToucanBasketEvent([this] { CatchToucan(); });
    }
    return toucan;
}

void ToucanController::CatchToucan() {
    // Several basket toucans can be in the air at once, because the flag is set at the catch and
    // not at the spawn. A second catch pays nothing.
    if (catchToucanWithBasket) {
        return;
    }
    catchToucanWithBasket = true;
    int total = totalCatchToucan() + 1;
    // A failed write is logged, and the badge check and the offer still go ahead with the new
    // total.
    if (store == nullptr || !store->SetInt(kCatchToucanKey, total)) {
        Log::Get().error("The toucan catch could not be counted for good");
    }
    if (total == kSpotterCatches && unlockBadge) {
        unlockBadge(Badge::ToucanSpotter);
    }
    StartTask(OfferFreeSpin(total));
}

Task ToucanController::OfferFreeSpin(int total) {
    co_await Wait(kOfferDelay);
    if (freeSpinScreen != nullptr) {
        freeSpinScreen->Show();
        freeSpinScreen->SetTotalToucan(total);
    }
}

int ToucanController::totalCatchToucan() const { return store != nullptr ? store->GetInt(kCatchToucanKey, 0) : 0; }

Random& ToucanController::Source() {
    if (random != nullptr) {
        return *random;
    }
    // Made at the first draw, so a seed set after that has no effect.
    if (!ownRandom) {
        ownRandom = std::make_unique<Random>(seed);
    }
    return *ownRandom;
}

void ToucanController::RequiredFields(Wiring& wiring) const {
    wiring.Need("Toucan", static_cast<bool>(Toucan))
        .Need("toucanParent", toucanParent)
        .Need("tapLayer", tapLayer)
        .Need("freeSpinScreen", freeSpinScreen)
        .Need("store", store);
}
