#include "platform/ads/AdNetwork.h"

AdNetwork::~AdNetwork() = default;
