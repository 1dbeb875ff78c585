#pragma once

#include <string>

#include "economy/KitchenProperties.h"
#include "platform/engine/Controller.h"

class Image;
class ManagerController;
class Node;
class Text;
struct KitchenData;

// One branch of the tree: its saved record, its production figures and its view.
class KitchenController : public Controller {
public:
    // The saved branch inside the current world; set by the hub before Initialize.
    KitchenData* kitchenData = nullptr;
    KitchenProperties kitchenProperties;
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

private:
    int brunchNo = 0;
};
