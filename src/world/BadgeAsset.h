#pragma once

#include <string>

// The designer's description of one badge; Order is the badge's number and keys its stored state.
struct BadgeAsset {
    // Followed by Order: 1 once the badge is unlocked, and 1 once its announcement is confirmed
    // and its reward paid.
    static constexpr const char* kUnlockKeyPrefix = "Badge";
    static constexpr const char* kRedeemedKeyPrefix = "BadgeRedeemed";

    std::string badgeName;
    std::string BadgeEnableImage;
    std::string BadgeDisableImage;
    std::string GoalMessage;
    std::string AchievementSprite;
    int TreeCoins = 0;
    int Order = 0;

    std::string UnlockKey() const;
    std::string RedeemedKey() const;
};
