#pragma once

#include <string>

#include "economy/KitchenProperties.h"
#include "managers/BoostController.h"
#include "platform/engine/Controller.h"

class Image;
class ManagerController;
class Node;
class Text;
struct KitchenData;

// One branch of the tree: its saved record, its production figures and its view.
class KitchenController : public Controller {
public:
    // The branch's place in the world being played, bottom up from 0; set before Initialize.
    int floor = -1;
    // The saved branch at that floor, read through the hub each time; nullptr when there is none.
    KitchenData* kitchenData() const;
    KitchenProperties kitchenProperties;
    // The station's skill multipliers, written by its fairy's slot.
    BoostController boostController;
    // From the box to the fruit, in scene units.
    float distance = 0.0f;
    ManagerController* managerController = nullptr;   // wired in the branch template

    Node* exploitedPoint = nullptr;
    Node* gatheringPoint = nullptr;
    Text* cashText = nullptr;
    Text* levelText = nullptr;
    Text* BrunchNo = nullptr;
    Image* Box = nullptr;
    Node* flag = nullptr;
    Node* tutorial_2 = nullptr;
    Node* tutorial_5 = nullptr;

    // Reads the figures of the saved level and shows the box, the level and the guided hints.
    void Initialize();
    // Shows the 1-based branch number and the milestone flag when that number pays one.
    void SetBrunchNo(int no);
    int GetBranchNo() const { return brunchNo; }
    // Points at hiring the first manager.
    void Tutorial_5();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    int brunchNo = 0;
};
