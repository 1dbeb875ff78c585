#include "platform/ads/HouseAdClip.h"

#include "platform/ads/HouseAdNetwork.h"

void HouseAdClip::Close() {
    if (network != nullptr) {
        network->CloseClip(*this);
    }
}

void HouseAdClip::Update(double deltaTime) {
    if (network != nullptr) {
        network->AdvanceClip(*this, deltaTime);
    }
}

void HouseAdClip::OnDestroy() {
    // The scene ended (a scene change, the game closing) with the clip still on screen.
    if (network != nullptr) {
        network->ClipGone(*this);
    }
}

void HouseAdClip::RequiredFields(Wiring& wiring) const {
    wiring.Need("showCountdown", static_cast<bool>(showCountdown));
}
