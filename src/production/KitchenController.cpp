/*
 * Runs one branch: it puts the carriers on their trips, keeps the box's fruit in the saved record
 * and mirrors box, level and guided hints on screen. The floor number is the key to everything,
 * since the record is looked up by it on each use, so it has to be set before Initialize.
 * Initialize measures the walk first, derives the figures from it and the saved level, then makes
 * the carriers those figures call for. Later, Upgrade repeats the figures part, SetCash moves
 * fruit in and out, and the hub's fruit total drives the level-up arrows.
 */
#include "production/KitchenController.h"
#include "production/LevelUpArrows.h"

#include <array>
#include <cstddef>
#include <string>

#include "economy/Database.h"
#include "economy/Enums.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/ProductionChain.h"
#include "production/SceneScale.h"
#include "production/TransporterController.h"
#include "shell/Tracking.h"
#include "world/BranchMilestone.h"

namespace {

constexpr int kTapStep = 2;
constexpr int kLiftStep = 3;

}  // namespace

// Gives nullptr when there is no hub as well as when the hub has no record for the floor, so
// callers test the result before using it.
KitchenData* KitchenController::kitchenData() const {
    GameManager* hub = GameManager::TryInstance();
    return hub ? hub->Kitchen(floor) : nullptr;
}

// A branch without a slot counts as one without a manager.
bool KitchenController::hasManager() const { return managerController != nullptr && managerController->hasManager; }

void KitchenController::Initialize() {
    const KitchenData* record = kitchenData();
    if (record == nullptr) {
        Log::Get().error("Branch {0} was initialised without its saved record", floor);
        return;
    }
    GameManager& hub = GameManager::Instance();
    if (managerController != nullptr) {
        // The slot gets its start action here, so Initialize has to run before a fairy is seated
        // in it.
        managerController->managerAssign = [this] { StartWorking(); };
        managerController->boostController = &boostController;
    }
    // A second Initialize must not subscribe again, or each change of the fruit total would be
    // handled twice.
    if (!listening) {
        hub.onCashChange.Subscribe(*this, [this](double cash) { OnCashChange(cash); });
        listening = true;
    }
    // PropertiesAt passes this distance on, so it is measured before the figures are read.
    distance = SceneDistance(gatheringPoint, exploitedPoint);
    kitchenProperties = PropertiesAt(record->level);
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(record->cash));
    }
    // A saved box that holds fruit looks full from the start.
    SetBox(record->cash > 0.0);
    ShowLevel();
    boostController.Refresh();
    // With a manager present this also starts the carriers and completes the tap step, which is
    // why the tap hint is decided after it.
    SetTransporter(kitchenProperties.transporter);
    SetShown(tutorial_2, !GameManager::IsDoneTutorial(kTapStep));

    // The hint for step 5 is due only between the end of step 4 and the end of step 5.
    bool stepFiveDue = !GameManager::IsDoneTutorial(5) && GameManager::IsDoneTutorial(4);
    if (hub.IsShowFruitPrice()) {
        SetShown(tutorial_5, stepFiveDue);
    } else {
        // On this path the hint also waits until the diamonds cover the price and the branch has
        // no manager yet.
        bool affordable = hub.database != nullptr &&
                          GameProcess::Instance().GetManagerCrystalPrice(0) <= hub.database->diamond;
        SetShown(tutorial_5, stepFiveDue && affordable && !hasManager());
    }
}

void KitchenController::SetBrunchNo(int no) {
    brunchNo = no;
    if (BrunchNo != nullptr) {
        GameUtilities::String::ToText(*BrunchNo, std::to_string(no));
    }
    BranchMilestone* milestones = BranchMilestone::TryInstance();
    SetShown(flag, milestones != nullptr && milestones->HasMilestone(no));
}

void KitchenController::SetTransporter(int count) {
    if (kitchenGroup == nullptr || gatheringPoint == nullptr || !transporterTemplate) {
        Log::Get().error("Branch {0} has no carrier template, carriers' group or stop", floor);
        return;
    }
    // Starts at the number already made, so with 2 carriers and a count of 3 only i = 2 is made,
    // 0.4 scene units right of the stop. A count at or below the present number makes none.
    for (int i = static_cast<int>(transporterController.size()); i < count; ++i) {
        Node* made = transporterTemplate.Instantiate(*kitchenGroup);
        TransporterController* carrier = made ? made->GetComponentInChildren<TransporterController>() : nullptr;
        if (carrier == nullptr) {
            Log::Get().error("The carrier template made no TransporterController");
            // What was instantiated without a carrier is destroyed again; carriers made earlier in
            // the loop stay.
            if (made != nullptr) {
                made->Destroy();
            }
            return;
        }
        Node* body = carrier->node();
        body->SetLocalScale(1.0f);
        Vec2 stop = gatheringPoint->position();
        float right = kTransporterSpacing * static_cast<float>(i) * kCanvasUnitsPerSceneUnit;
        body->SetPosition({stop.x + right, stop.y});
        transporterController.push_back(carrier);
        carrier->Initialize(*this);
    }
    // New carriers set off at once under a manager; those already on a trip are passed over by
    // StartWorking.
    if (hasManager()) {
        StartWorking();
    }
}

void KitchenController::StartWorking() {
    for (TransporterController* carrier : transporterController) {
        // Carriers on a trip are left alone, so repeated taps do not start a second trip for them.
        if (carrier->isIdle) {
            carrier->StartWorking();
        }
    }
    if (!GameManager::IsDoneTutorial(kTapStep)) {
        GameManager::TutorialDone(kTapStep);
        Tracking::Instance().Tutorial_Done("Step2");
    }
    // A branch that came while the step was open keeps its hint until it is tapped itself.
    SetShown(tutorial_2, false);
}

void KitchenController::SetCash(double cash) {
    KitchenData* record = kitchenData();
    if (record == nullptr) {
        Log::Get().error("Branch {0} has no saved record to put fruit in", floor);
        return;
    }
    // The amount is signed and not clamped: a box of 50 given -50 holds 0 and turns to the empty
    // picture below. A gain leaves the picture to SetBox's other callers.
    record->cash += cash;
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(record->cash));
    }
    // Until the lift step is done, each change of the box lets the lift decide again whether to
    // show its hint.
    if (!GameManager::IsDoneTutorial(kLiftStep)) {
        ProductionChain* chain = ProductionChain::TryInstance();
        if (ElevatorController* lift = chain ? chain->elevator : nullptr; lift != nullptr) {
            lift->Tutorial_3();
        }
    }
    if (record->cash <= 0.0) {
        SetBox(false);
    }
}

void KitchenController::SetBox(bool fill) {
    if (Box != nullptr) {
        Box->sprite = fill ? fillBox : emptyBox;
    }
}

KitchenProperties KitchenController::PropertiesAt(int level) const {
    const KitchenData* record = kitchenData();
    // The saved record's floor takes precedence; the branch's own number serves only when there is
    // no record.
    return GameProcess::Instance().GetKitchenProperties(distance, record != nullptr ? record->floor : floor, level, 1);
}

void KitchenController::Upgrade() {
    const KitchenData* record = kitchenData();
    if (record == nullptr) {
        Log::Get().error("Branch {0} was upgraded without its saved record", floor);
        return;
    }
    kitchenProperties = PropertiesAt(record->level);
    // SetTransporter is called only when carriers are missing, because under a manager it would
    // also send the idle ones off.
    if (kitchenProperties.transporter > static_cast<int>(transporterController.size())) {
        SetTransporter(kitchenProperties.transporter);
    }
    ShowLevel();
}

void KitchenController::OnCashChange(double cash) {
    const KitchenData* record = kitchenData();
    if (record == nullptr) {
        return;
    }
    // The argument is the whole fruit total, not the difference, and the station's cost reduction
    // enters the count of affordable levels.
    int affordable = GameProcess::Instance().GetMaxUpgradeLevel(cash, boostController.upgradeCostReduced,
                                                                 record->level, Location::Kitchen, record->floor);
    ShowLevelUpArrows(levelUp, affordable);
}

void KitchenController::Tutorial_5() { SetShown(tutorial_5, true); }

void KitchenController::ShowLevel() {
    const KitchenData* record = kitchenData();
    if (levelText != nullptr && record != nullptr) {
        GameUtilities::String::ToText(*levelText, std::to_string(record->level));
    }
}

void KitchenController::RequiredFields(Wiring& wiring) const {
    // The template and the sprite names are not pointers, so each is handed over as a test of
    // being set.
    wiring.Need("managerController", managerController)
        .Need("transporterTemplate", static_cast<bool>(transporterTemplate))
        .Need("kitchenGroup", kitchenGroup)
        .Need("exploitedPoint", exploitedPoint)
        .Need("gatheringPoint", gatheringPoint)
        .Need("cashText", cashText)
        .Need("levelText", levelText)
        .Need("BrunchNo", BrunchNo)

        .Need("Box", Box)
        .Need("fillBox", !fillBox.empty())
        .Need("emptyBox", !emptyBox.empty())
        .Need("flag", flag)
        .Need("tutorial_2", tutorial_2)
        .Need("tutorial_5", tutorial_5);
    NeedLevelUpArrows(wiring, levelUp);
}
