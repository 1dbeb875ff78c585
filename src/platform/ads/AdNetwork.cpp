/*
 * Gives networks without an in-game view an OfferStage that does nothing.
 */
#include "platform/ads/AdNetwork.h"

AdNetwork::~AdNetwork() = default;

void AdNetwork::OfferStage(Node& stage, Template video) {
    (void)stage;
    (void)video;
}
