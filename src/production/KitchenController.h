#pragma once

#include <array>
#include <string>
#include <vector>

#include "economy/KitchenProperties.h"
#include "managers/BoostController.h"
#include "production/LevelUpArrows.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Template.h"

class Image;
class ManagerController;
class Node;
class Text;
class TransporterController;
struct KitchenData;

// One branch of the tree: its saved record, its production figures, its carriers and its view.
class KitchenController : public Controller {
public:
    // Carriers stand this far apart at the stop, in scene units, the first one on the stop itself.
    static constexpr float kTransporterSpacing = 0.2f;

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

    // One carrier, made under kitchenGroup.
    Template transporterTemplate;
    Node* kitchenGroup = nullptr;
    Node* exploitedPoint = nullptr;
    Node* gatheringPoint = nullptr;
    Text* cashText = nullptr;
    Text* levelText = nullptr;
    Text* BrunchNo = nullptr;
    // Shown while 1, 10 and 50 levels are affordable.
    LevelUpArrows levelUp{};
    Image* Box = nullptr;
    std::string fillBox;
    std::string emptyBox;
    Node* flag = nullptr;
    Node* tutorial_2 = nullptr;
    Node* tutorial_5 = nullptr;

    // Reads the figures of the saved level, makes the carriers and shows the box, the level and
    // the guided hints; listens to the fruit total from then on.
    void Initialize();
    // Shows the 1-based branch number and the milestone flag when that number pays one.
    void SetBrunchNo(int no);
    int GetBranchNo() const { return brunchNo; }
    // Sends every carrier at rest on a trip: the tap on the branch, and the fairy's work loop.
    void StartWorking();
    // Adds a signed amount to the box: carriers drop fruit in, the lift takes it out.
    void SetCash(double cash);
    // The box picture: full or empty.
    void SetBox(bool fill);
    // Re-reads the figures after the saved level was raised; new carriers join at once.
    void Upgrade();
    // The branch's figures at a level, over its carriers' own walk: what it has now, or what an
    // upgrade would give.
    KitchenProperties PropertiesAt(int level) const;
    // Adds carriers up to count; never removes one.
    void SetTransporter(int count);
    // Shows the level-up arrows for what that fruit total affords.
    void OnCashChange(double cash);
    // Points at hiring the first manager.
    void Tutorial_5();

    // The carriers in the order they were made.
    const std::vector<TransporterController*>& transporters() const { return transporterController; }
    bool hasManager() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void ShowLevel();

    std::vector<TransporterController*> transporterController;
    int brunchNo = 0;
    bool listening = false;
};
