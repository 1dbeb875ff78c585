#include "production/ElevatorController.h"

#include <algorithm>
#include <string>

#include "economy/Database.h"
#include "hub/GameManager.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"

ElevatorData* ElevatorController::elevatorData() const {
    GameManager* hub = GameManager::TryInstance();
    return hub && hub->HasWorld() ? &hub->World().elevator : nullptr;
}

void ElevatorController::Initialize() {
    const ElevatorData* record = elevatorData();
    if (record == nullptr) {
        Log::Get().error("The lift was initialised without its saved record");
        return;
    }
    int branches = kitchenController ? static_cast<int>(kitchenController->size()) : 0;
    elevatorProperties = GameProcess::Instance().GetElevatorProperties(
        kSceneUnitsPerBranch * static_cast<float>(std::max(branches, 1)), record->level);
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(record->cash));
    }
    if (fruitImage != nullptr) {
        fruitImage->SetActive(record->cash > 0.0);
    }
    if (levelText != nullptr) {
        GameUtilities::String::ToText(*levelText, std::to_string(record->level));
    }
    if (tutorial_3 != nullptr) {
        tutorial_3->SetActive(!GameManager::IsDoneTutorial(3) && GameManager::IsDoneTutorial(2));
    }
    if (tutorial_4 != nullptr) {
        tutorial_4->SetActive(!GameManager::IsDoneTutorial(4) && GameManager::IsDoneTutorial(3));
    }
}

void ElevatorController::RequiredFields(Wiring& wiring) const {
    wiring.Need("kitchenController", kitchenController)
        .Need("managerController", managerController)
        .Need("cashText", cashText)
        .Need("fruitImage", fruitImage)
        .Need("levelText", levelText)
        .Need("tutorial_3", tutorial_3)
        .Need("tutorial_4", tutorial_4);
}
