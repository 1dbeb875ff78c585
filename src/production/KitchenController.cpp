#include "production/KitchenController.h"

#include <string>

#include "economy/Database.h"
#include "hub/GameManager.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "managers/ManagerController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/SceneScale.h"
#include "world/BranchMilestone.h"

namespace {

void Show(Node* node, bool visible) {
    if (node != nullptr) {
        node->SetActive(visible);
    }
}

}  // namespace

KitchenData* KitchenController::kitchenData() const {
    GameManager* hub = GameManager::TryInstance();
    return hub ? hub->Kitchen(floor) : nullptr;
}

void KitchenController::Initialize() {
    const KitchenData* record = kitchenData();
    if (record == nullptr) {
        Log::Get().error("Branch {0} was initialised without its saved record", floor);
        return;
    }
    distance = SceneDistance(gatheringPoint, exploitedPoint);
    kitchenProperties = GameProcess::Instance().GetKitchenProperties(distance, record->floor, record->level, 1);
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(record->cash));
    }
    if (levelText != nullptr) {
        GameUtilities::String::ToText(*levelText, std::to_string(record->level));
    }
    Show(tutorial_2, !GameManager::IsDoneTutorial(2));

    bool stepFiveDue = !GameManager::IsDoneTutorial(5) && GameManager::IsDoneTutorial(4);
    GameManager& hub = GameManager::Instance();
    if (hub.IsShowFruitPrice()) {
        Show(tutorial_5, stepFiveDue);
    } else {
        bool affordable = hub.database != nullptr &&
                          GameProcess::Instance().GetManagerCrystalPrice(0) <= hub.database->diamond;
        bool managed = managerController != nullptr && managerController->hasManager;
        Show(tutorial_5, stepFiveDue && affordable && !managed);
    }
}

void KitchenController::SetBrunchNo(int no) {
    brunchNo = no;
    if (BrunchNo != nullptr) {
        GameUtilities::String::ToText(*BrunchNo, std::to_string(no));
    }
    BranchMilestone* milestones = BranchMilestone::TryInstance();
    Show(flag, milestones != nullptr && milestones->HasMilestone(no));
}

void KitchenController::Tutorial_5() { Show(tutorial_5, true); }

void KitchenController::RequiredFields(Wiring& wiring) const {
    wiring.Need("managerController", managerController)
        .Need("exploitedPoint", exploitedPoint)
        .Need("gatheringPoint", gatheringPoint)
        .Need("cashText", cashText)
        .Need("levelText", levelText)
        .Need("BrunchNo", BrunchNo)
        .Need("Box", Box)
        .Need("flag", flag)
        .Need("tutorial_2", tutorial_2)
        .Need("tutorial_5", tutorial_5);
}
