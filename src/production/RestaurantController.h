#pragma once

#include "economy/RestaurantProperties.h"
#include "managers/BoostController.h"
#include "platform/engine/Controller.h"

class ManagerController;
class Node;
class Text;
struct RestaurantData;

// The silo at the foot of the tree: its saved record, its production figures and its view.
class RestaurantController : public Controller {
public:
    // The saved silo of the world being played, read through the hub each time.
    RestaurantData* restaurantData() const;
    RestaurantProperties restaurantProperties;
    // The station's skill multipliers, written by its fairy's slot.
    BoostController boostController;
    ManagerController* managerController = nullptr;   // wired by the scene builder

    // The lift's pile, where sellers load, and the counter, where they sell.
    Node* exploitedPoint = nullptr;
    Node* gatheringPoint = nullptr;
    Node* potFruits = nullptr;
    Text* levelText = nullptr;

    // Reads the figures of the saved level and shows the level and the fruit in the pot.
    void Initialize();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
