/*
 * Swaps the basket's picture between empty and full; pendingFill holds the delayed change, and
 * both Fill and Empty stop it first, so at most one is waiting.
 */
#include "production/BasketController.h"

#include "platform/engine/Image.h"
#include "platform/engine/TaskWaits.h"

void BasketController::Fill() {
    // A repeated call starts the delay over.
    pendingFill.Stop();
    pendingFill = StartTask(FillLater());
}

void BasketController::Empty() {
    pendingFill.Stop();
    if (basket != nullptr) {
        basket->sprite = emptyBasket;
    }
}

Task BasketController::FillLater() {
    co_await Wait(kFillDelay);
    if (basket != nullptr) {
        basket->sprite = fullBasket;
    }
}

void BasketController::RequiredFields(Wiring& wiring) const {
    wiring.Need("basket", basket).Need("fullBasket", !fullBasket.empty()).Need("emptyBasket", !emptyBasket.empty());
}
