/*
 * Takes a badge from the event that earns it to its payment. UnlockBadge writes the unlock key and
 * opens an announcement, whose OK button runs Confirm; that rebuilds the board, writes the
 * redeemed key, adds the badge to the strip, pays the trees and starts the delayed show of the
 * board. Two separate keys let a badge that was unlocked but not confirmed be announced again,
 * while a redeemed one is turned away. Awake has to run before CheckTreeBadgeAtStart, which relies
 * on the flag it sets.
 */
#include "world/BadgeController.h"

#include <cmath>

#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "world/BadgeBoardController.h"
#include "world/BadgeScreenController.h"
#include "world/MainScreenBadge.h"
#include "world/TreeController.h"

namespace {

// The strip shows badges 1 to 5 by number and anything else as badge 0.
int StripNumber(int order) { return order >= 1 && order <= 5 ? order : 0; }

}  // namespace

void BadgeController::Awake() {
    // Read before the hub's start marks the introduction as shown.
    firstStart = store != nullptr && store->GetInt(kOnBoardingKey, 0) == 0;
}

// Tests the redeemed key, not the unlock key: a badge whose announcement was never confirmed is
// announced again at its next event, so callers may repeat the call freely.
void BadgeController::UnlockBadge(Badge badge) {
    const BadgeAsset* asset = GetBadgeAsset(badge);
    if (asset == nullptr || store == nullptr || store->GetInt(asset->RedeemedKey(), 0) != 0) {
        return;
    }
    store->SetInt(asset->UnlockKey(), 1);
    CreateBadgeBoard(*asset, true);
}

bool BadgeController::isUnlock(Badge badge) const { return isUnlock(static_cast<int>(badge)); }

bool BadgeController::isUnlock(int order) const {
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
    if (order < 0 || static_cast<std::size_t>(order) >= badgeAssets.size() || store == nullptr) {
        return false;
    }
    return store->GetInt(badgeAssets[static_cast<std::size_t>(order)].UnlockKey(), 0) != 0;
}

bool BadgeController::isRedeemed(Badge badge) const {
    const BadgeAsset* asset = GetBadgeAsset(badge);
    return asset != nullptr && store != nullptr && store->GetInt(asset->RedeemedKey(), 0) != 0;
}

const BadgeAsset* BadgeController::GetBadgeAsset(Badge badge) const {
    auto index = static_cast<std::size_t>(badge);
    return index < badgeAssets.size() ? &badgeAssets[index] : nullptr;
}

void BadgeController::OpenBadgeBoard() {
    RebuildBoard();
    EnableBadgeScreen();
}

void BadgeController::EnableBadgeScreen() {
    if (BadgeBoard != nullptr) {
        BadgeBoard->SetActive(true);
        BadgeBoard->SetAsLastSibling();
    }
}

void BadgeController::CreateBadgeBoard(const BadgeAsset& badgeAsset, bool /*assignReward*/) {
    if (popupCanvas == nullptr) {
        return;
    }
    Node* view = BadgeScreenObj.Instantiate(*popupCanvas);
    auto* screen = view != nullptr ? view->GetComponentInChildren<BadgeScreenController>() : nullptr;
    if (screen == nullptr) {
        Log::Get().error("The announcement of the badge \"{0}\" has no screen to show", badgeAsset.badgeName);
        return;
    }
    screen->bragBadge = bragBadge;
    screen->SetScreen(badgeAsset.AchievementSprite, badgeAsset.BadgeEnableImage);
    GameUtilities::String::ToText(screen->BadgeName, badgeAsset.badgeName);
    // The lambda holds its own copy of the asset, so the tap does not depend on the caller's
    // reference still being valid.
    screen->ClickOnOkayButton([this, badgeAsset, screen] { Confirm(badgeAsset, *screen); });
    view->SetAsLastSibling();
    view->SetActive(true);
}

void BadgeController::Confirm(const BadgeAsset& badgeAsset, BadgeScreenController& screen) {
    // A second tap in the frame the announcement goes away in confirms nothing more.
    if (screen.answered || store == nullptr) {
        return;
    }
    screen.answered = true;
    // ShowBoardLater shows the board without rebuilding it, so the tiles have to be brought up to
    // date here.
    RebuildBoard();
    // An announcement opened again for a redeemed badge skips the payment and just closes.
    bool redeemedBefore = store->GetInt(badgeAsset.RedeemedKey(), 0) != 0;
    if (!redeemedBefore) {
        // Marked before paying, so that nothing can pay it twice; unmarked, nothing is paid and the
        // badge stays to be confirmed again.
        if (!store->SetInt(badgeAsset.RedeemedKey(), 1)) {
            Log::Get().error("The badge \"{0}\" could not be marked as redeemed; its reward waits",
                             badgeAsset.badgeName);
        } else {
            if (MainScreenBadge* strip = MainScreenBadge::TryInstance()) {
                strip->AddBadge(StripNumber(badgeAsset.Order));
            }
            if (updateTree) {
                // The cast keeps the division fractional: at a hundred coins per tree, 25 coins
                // pay 0.25 of a tree.
                updateTree(static_cast<float>(badgeAsset.TreeCoins) / TreeController::kCoinsPerTree);
            }
            StartTask(ShowBoardLater());
        }
    }
    screen.node()->Destroy();
}

void BadgeController::RebuildBoard() {
    if (BadgeBoard == nullptr) {
        return;
    }
    if (auto* board = BadgeBoard->GetComponentInChildren<BadgeBoardController>()) {
        board->SetBadge(badgeAssets);
    }
}

Task BadgeController::ShowBoardLater() {
    co_await Wait(kBoardDelaySeconds);
    EnableBadgeScreen();
}

void BadgeController::CheckTreeBadgeAtStart() {
    if (firstStart || store == nullptr) {
        return;
    }
    // Tree coins are whole hundredths of a tree: counted in coins, a sum of fractions that falls a
    // hair short of a tree still makes one.
    float coins = store->GetFloat(kTreeCountKey, 0.0f) * TreeController::kCoinsPerTree;
    // Both sides are rounded to whole coins: 0.99999 of a tree gives 99.999 coins, which rounds to
    // 100 and counts, while 0.99 gives 99 and does not.
    if (std::lround(coins) >= std::lround(TreeController::kCoinsPerTree)) {
        UnlockBadge(Badge::GreenShield);
    }
}

void BadgeController::CheckReferralBadge(int totalReferal) {
    if (totalReferal > 1) {
        UnlockBadge(Badge::FriendlyBird);
    }
}

void BadgeController::RequiredFields(Wiring& wiring) const {
    // GetBadgeAsset and isUnlock use the badge's number as an index, so the list must hold six
    // assets with each Order equal to its position; an asset of Order 3 at position 2 fails the
    // check.
    bool inOrder = badgeAssets.size() == 6;
    for (std::size_t i = 0; i < badgeAssets.size(); ++i) {
        inOrder = inOrder && badgeAssets[i].Order == static_cast<int>(i);
    }
    wiring.Need("badgeAssets", inOrder)
        .Need("BadgeBoard", BadgeBoard)
        .Need("BadgeScreenObj", static_cast<bool>(BadgeScreenObj))
        .Need("popupCanvas", popupCanvas)
        .Need("store", store)
        .Need("updateTree", static_cast<bool>(updateTree));
}
