/*
 * Builds a badge's two storage keys; Order 7 gives "Badge7" and "BadgeRedeemed7".
 */
#include "world/BadgeAsset.h"

std::string BadgeAsset::UnlockKey() const { return kUnlockKeyPrefix + std::to_string(Order); }

std::string BadgeAsset::RedeemedKey() const { return kRedeemedKeyPrefix + std::to_string(Order); }
