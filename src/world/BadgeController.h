#pragma once

#include <functional>
#include <string>
#include <vector>

#include "economy/Enums.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/Template.h"
#include "world/BadgeAsset.h"

class Node;
class PreferenceStore;
class BadgeScreenController;

// The six badges: each is unlocked once by a game event, announced, and pays its tree coins when
// the player confirms the announcement; afterwards it shows on the main screen's strip and on
// the board. Its state lives in the preference store under its asset's keys, outside the save.
class BadgeController : public Singleton<BadgeController> {
public:
    // The board shows this long after a confirmation that paid.
    static constexpr double kBoardDelaySeconds = 1.0;
    // The hub's key that is 0 until the first start of the playing scene has shown the introduction.
    static constexpr const char* kOnBoardingKey = "OnBoardingScreen";
    // The player's own trees, as the tree counter keeps them.
    static constexpr const char* kTreeCountKey = "TreeCount";

    // One asset per badge, in badge order; asset b has Order b.
    std::vector<BadgeAsset> badgeAssets;
    // The board's view, carrying the BadgeBoardController.
    Node* BadgeBoard = nullptr;
    // An announcement, carrying a BadgeScreenController; made under popupCanvas.
    Template BadgeScreenObj;
    Node* popupCanvas = nullptr;
    PreferenceStore* store = nullptr;
    // Pays a number of trees, fractions included, through the tree counter.
    std::function<void(float trees)> updateTree;
    // Shares a brag link for a badge by the name of its picture; optional.
    std::function<void(const std::string&)> bragBadge;

    void Awake() override;

    void UnlockBadge(Badge badge);
    bool isUnlock(Badge badge) const;
    bool isUnlock(int order) const;
    bool isRedeemed(Badge badge) const;
    // The asset at that position; nullptr when the list has none there.
    const BadgeAsset* GetBadgeAsset(Badge badge) const;
    // Rebuilds and shows the board.
    void OpenBadgeBoard();
    void EnableBadgeScreen();
    // Announces a badge; confirming pays it unless redeemed, also when opened from the board (assignReward false).
    void CreateBadgeBoard(const BadgeAsset& badgeAsset, bool assignReward);

    // At a start of the playing scene other than the very first: a whole tree earns GreenShield.
    void CheckTreeBadgeAtStart();
    // A referral tally above 1 earns FriendlyBird.
    void CheckReferralBadge(int totalReferal);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void Confirm(const BadgeAsset& badgeAsset, BadgeScreenController& screen);
    void RebuildBoard();
    Task ShowBoardLater();

    // The introduction screens show at this start.
    bool firstStart = false;
};
