#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Singleton.h"
#include "platform/engine/Template.h"

class BadgeController;
class Node;

// The strip of earned badges on the main screen, one item per badge; hidden while it is empty.
class MainScreenBadge : public Singleton<MainScreenBadge> {
public:
    Node* badgeParent = nullptr;   // wired by the scene builder
    // Says which badges are unlocked.
    BadgeController* badges = nullptr;
    // One strip item; its Image shows the badge's picture.
    Template badge;
    // One picture per badge, by badge number.
    std::vector<std::string> badgesSprite;
    // Places the items under badgeParent, in their order.
    std::function<void(const std::vector<Node*>& items)> arrangeItems;

    // Shows the badges unlocked before this start: one unlocked while the scene starts waits
    // for its confirmation, or for the next start.
    void Awake() override;
    // Adds badge number badgeInfo to the strip, once.
    void AddBadge(int badgeInfo);
    // The badge numbers on the strip, in their order.
    const std::vector<int>& shown() const { return shownBadges; }

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    std::vector<int> shownBadges;
    std::vector<Node*> items;
};
