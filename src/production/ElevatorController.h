#pragma once

#include <vector>

#include "economy/ElevatorProperties.h"
#include "managers/BoostController.h"
#include "platform/engine/Controller.h"

class KitchenController;
class ManagerController;
class Node;
class Text;
struct ElevatorData;

// The monkey lift beside the trunk: its saved record, its production figures and its view.
class ElevatorController : public Controller {
public:
    // Travel per branch for the production figures, in scene units.
    static constexpr float kSceneUnitsPerBranch = 2.0f;

    // The saved lift of the world being played, read through the hub each time.
    ElevatorData* elevatorData() const;
    ElevatorProperties elevatorProperties;
    // The station's skill multipliers, written by its fairy's slot.
    BoostController boostController;
    // The production chain's own branch list, so branches added later are seen.
    const std::vector<KitchenController*>* kitchenController = nullptr;
    ManagerController* managerController = nullptr;   // wired by the scene builder

    Text* cashText = nullptr;
    Node* fruitImage = nullptr;
    Text* levelText = nullptr;
    Node* tutorial_3 = nullptr;
    Node* tutorial_4 = nullptr;

    // Reads the figures of the saved level and shows the pile, the level and the guided hints.
    void Initialize();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
