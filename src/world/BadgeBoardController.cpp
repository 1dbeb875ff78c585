/*
 * Rebuilds the badge board from a list of badge descriptions. SetBadge clears the old tiles, makes
 * one per badge, asks BadgeController whether it is unlocked and has FillTile dress it. It then
 * hands the new tiles to arrangeTiles and writes the two totals. Tapping an unlocked tile hides
 * the board and opens that badge's own view.
 */
#include "world/BadgeBoardController.h"

#include "economy/GameUtilities.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "world/BadgeController.h"

void BadgeBoardController::SetBadge(const std::vector<BadgeAsset>& badgeAssets) {
    if (badgeParent == nullptr) {
        return;
    }
    for (Node* old : badgeParent->children()) {
        // Hidden at once: it is still a child until the frame ends.
        old->SetActive(false);
        old->Destroy();
    }
    // Collected separately because badgeParent still holds the old, hidden tiles during this
    // frame, and they must not be given a place.
    std::vector<Node*> tiles;
    int unlockedCount = 0;
    for (const BadgeAsset& asset : badgeAssets) {
        Node* tile = Badge.Instantiate(*badgeParent);
        if (tile == nullptr) {
            return;
        }
        bool unlocked = BadgeController::Instance().isUnlock(asset.Order);
        unlockedCount += unlocked ? 1 : 0;
        FillTile(*tile, asset, unlocked);
        tiles.push_back(tile);
    }
    if (arrangeTiles) {
        arrangeTiles(tiles);
    }
    GameUtilities::String::ToText(AvailableBadge, "Available Badges: " + std::to_string(badgeAssets.size()));
    GameUtilities::String::ToText(RedeemedBadge, "Redeemed Badges: " + std::to_string(unlockedCount));
}

void BadgeBoardController::FillTile(Node& tile, const BadgeAsset& asset, bool unlocked) {
    if (auto* background = tile.GetComponent<Image>()) {
        background->sprite = unlocked ? highlightedSprite : normalSprite;
    }
    // Parts are found by node name, so renaming a node in the tile template leaves that part
    // unfilled.
    if (Node* icon = tile.Find("icon"); icon != nullptr && icon->GetComponent<Image>() != nullptr) {
        icon->GetComponent<Image>()->sprite = unlocked ? asset.BadgeEnableImage : asset.BadgeDisableImage;
    }
    SetShown(tile.Find("RightMark"), unlocked);
    if (Node* name = tile.Find("BadgeName")) {
        GameUtilities::String::ToText(name->GetComponent<Text>(), asset.badgeName);
    }
    if (Node* goal = tile.Find("BadgeGoal")) {
        GameUtilities::String::ToText(goal->GetComponent<Text>(), asset.GoalMessage);
    }
    // The amount is written on the coin's first child, so a coin without children is skipped.
    if (Node* coin = tile.Find("TreeCoin"); coin != nullptr && coin->childCount() > 0) {
        GameUtilities::String::ToText(coin->GetChild(0)->GetComponent<Text>(), "+" + std::to_string(asset.TreeCoins));
    }
    if (auto* button = tile.GetComponent<Button>()) {
        // Drops any listener the tile came with, so a tap runs just the one added below.
        button->onClick.Clear();
        button->interactable = unlocked;
        if (unlocked) {
            // Board pointer and asset are copied into the callback, since asset refers to an
            // element of the caller's list, which may be gone by the time of the tap.
            Node* board = BadgeScreen;
            button->onClick.Subscribe([board, asset] {
                SetShown(board, false);
                BadgeController::Instance().CreateBadgeBoard(asset, false);
            });
        }
    }
}

void BadgeBoardController::RequiredFields(Wiring& wiring) const {
    // Sprites, template and callback are not pointers, so each is turned into a "was it set" flag.
    wiring.Need("badgeParent", badgeParent)
        .Need("Badge", static_cast<bool>(Badge))
        .Need("highlightedSprite", !highlightedSprite.empty())
        .Need("normalSprite", !normalSprite.empty())
        .Need("AvailableBadge", AvailableBadge)
        .Need("RedeemedBadge", RedeemedBadge)
        .Need("BadgeScreen", BadgeScreen)
        .Need("arrangeTiles", static_cast<bool>(arrangeTiles));
}
