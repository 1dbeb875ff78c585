#pragma once

#include <vector>

#include "economy/RestaurantProperties.h"
#include "managers/BoostController.h"
#include "production/LevelUpArrows.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Template.h"

class ElevatorController;
class ManagerController;
class Node;
class Text;
class WaiterController;
struct RestaurantData;

// The silo at the foot of the tree, where fruit becomes money: its sellers carry loads from the
// lift's pile to the counter and sell them there.
class RestaurantController : public Controller {
public:
    // The name the floating amounts are pooled under.
    static constexpr const char* kJumpCashName = "JumpCash";
    // Sellers rest side by side, this many production units apart, left of the counter.
    static constexpr float kWaiterSpacing = 0.3f;
    // More fruit than this at start fills the silo's pot.
    static constexpr double kPotFruits = 100.0;

    // The saved silo of the world being played, read through the hub each time.
    RestaurantData* restaurantData() const;
    RestaurantProperties restaurantProperties;
    // The station's skill multipliers, written by its fairy's slot.
    BoostController boostController;
    // The sellers, in creation order.
    std::vector<WaiterController*> waiterController;

    // Wired by the scene builder.
    ManagerController* managerController = nullptr;
    ElevatorController* elevatorController = nullptr;
    Template waiterTemplate;
    Node* restaurantGroup = nullptr;
    // The lift's pile, where sellers load, and the counter, where they sell.
    Node* exploitedPoint = nullptr;
    Node* gatheringPoint = nullptr;
    Template jumpCashTemplate;
    Node* jumpCashPosition = nullptr;
    Node* potFruits = nullptr;
    Text* levelText = nullptr;
    // Shown when 1, 10 and 50 levels are affordable.
    LevelUpArrows levelUp{};
    Node* tutorial_4 = nullptr;

    // Reads the figures of the saved level, shows the level and the pot, and makes the sellers.
    void Initialize();
    // Adds sellers up to `count`.
    void SetWaiter(int count);
    // Sends every idle seller on a trip: the tap on the silo, and the fairy's work loop.
    void StartTransport();
    // Sells `cash` fruit at the counter, multiplied by the running boosts.
    void SetCash(double cash);
    // Re-reads the figures after the saved level was raised.
    void Upgrade();
    // The silo's figures at a level, over its sellers' own walk: what it has now, or what an
    // upgrade would give.
    RestaurantProperties PropertiesAt(int level) const;
    // Shows how many levels the player can afford.
    void OnCashChange(double cash);
    void EnableDIsablePotFruits(bool isEnable);
    // Managers are priced in fruit.
    bool IsShowFruitPrice() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void ReadProperties();
    void ShowLevel();

    bool listening = false;
};
