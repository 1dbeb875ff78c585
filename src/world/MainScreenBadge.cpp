/*
 * Builds the strip of earned badges from a template. Awake asks the badge controller about each
 * badge that has a picture and passes the unlocked ones to AddBadge, which also takes later
 * additions. shownBadges and items grow together, so equal positions belong to the same badge.
 */
#include "world/MainScreenBadge.h"

#include <algorithm>

#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "world/BadgeController.h"

void MainScreenBadge::Awake() {
    for (int b = 0; b < static_cast<int>(badgesSprite.size()); ++b) {
        if (badges != nullptr && badges->isUnlock(b)) {
            AddBadge(b);
        }
    }
    if (shownBadges.empty()) {
        node()->SetActive(false);
    }
}

void MainScreenBadge::AddBadge(int badgeInfo) {
    // A badge earned in an earlier run is on the strip from the start; its confirmation in this
    // run adds nothing more.
    if (badgeInfo < 0 || badgeInfo >= static_cast<int>(badgesSprite.size()) || badgeParent == nullptr ||
        std::find(shownBadges.begin(), shownBadges.end(), badgeInfo) != shownBadges.end()) {
        return;
    }
    Node* item = badge.Instantiate(*badgeParent);
    // Leaving before the number is recorded lets a later call for this badge try again.
    if (item == nullptr) {
        return;
    }
    if (auto* picture = item->GetComponent<Image>()) {
        picture->sprite = badgesSprite[static_cast<std::size_t>(badgeInfo)];
    }
    shownBadges.push_back(badgeInfo);
    items.push_back(item);
    // The whole list is passed each time, not just the new item.
    if (arrangeItems) {
        arrangeItems(items);
    }
    // Brings back a strip that Awake hid for being empty.
    node()->SetActive(true);
}

void MainScreenBadge::RequiredFields(Wiring& wiring) const {
    wiring.Need("badgeParent", badgeParent)
        .Need("badges", badges)
        .Need("badge", static_cast<bool>(badge))
        .Need("badgesSprite", !badgesSprite.empty())
        .Need("arrangeItems", static_cast<bool>(arrangeItems));
}
