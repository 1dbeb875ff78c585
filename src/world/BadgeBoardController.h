#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Controller.h"
#include "platform/engine/Template.h"
#include "world/BadgeAsset.h"

class Node;
class Text;

// The board of all badges: a tile per badge, earned or still to earn, with its goal and reward,
// and the counts of badges there are and of those earned. An earned tile opens its announcement.
class BadgeBoardController : public Controller {
public:
    Node* badgeParent = nullptr;   // wired by the scene builder
    // A tile: children "icon", "RightMark", "BadgeName", "BadgeGoal" and "TreeCoin", whose
    // first child is a text.
    Template Badge;
    std::string highlightedSprite;
    std::string normalSprite;
    Text* AvailableBadge = nullptr;
    Text* RedeemedBadge = nullptr;
    // The board's own view, hidden while a tile's announcement shows.
    Node* BadgeScreen = nullptr;
    // Places the tiles under badgeParent, in their order.
    std::function<void(const std::vector<Node*>& tiles)> arrangeTiles;

    // Rebuilds the tiles from the assets, in list order.
    void SetBadge(const std::vector<BadgeAsset>& badgeAssets);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void FillTile(Node& tile, const BadgeAsset& asset, bool unlocked);
};
