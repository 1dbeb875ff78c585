#pragma once

#include <string>
#include <vector>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Node;
class Text;

// The announcement of a wheel prize: its picture and text grow in, stay a few seconds and shrink away.
class BigPrizePopup : public Controller {
public:
    // Indices of priceViews.
    static constexpr int kTreeCoinPicture = 0;
    static constexpr int kFruitPicture = 1;
    static constexpr int kBoostX2Picture = 2;
    static constexpr int kBoostX4Picture = 3;
    static constexpr int kBoostX10Picture = 4;
    static constexpr int kCrystalPicture = 5;
    static constexpr double kGrowSeconds = 0.4;
    // Counted from the start of the growth.
    static constexpr double kShowSeconds = 4.0;

    // Wired by the scene builder: the node that scales (the popup itself when unset), one picture
    // per prize, the note that the prize went to the boost inventory, and the prize's text.
    Node* scaled = nullptr;
    std::vector<Node*> priceViews;
    Node* inventory = nullptr;
    Text* rewardText = nullptr;

    void SetRewardText(const std::string& message);
    // Shows picture i, with the inventory note when hasInventory, and plays the announcement.
    void Show(int i, bool hasInventory);
    // Puts the announcement away at once.
    void ResetScale();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Node& Scaled();
    Task Announce();

    TaskHandle announcing;
};
