#include "managers/ManagerController.h"

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

void ManagerController::ManagerAssign() {
    if (managerProfile == nullptr) {
        Log::Get().error("A manager slot was asked to take a fairy without one");
        return;
    }
    hasManager = true;
    if (emptyManager != nullptr) {
        emptyManager->SetActive(false);
    }
    if (targetManager != nullptr) {
        targetManager->SetActive(true);
    }
    if (managerAssign) {
        managerAssign();
    }
}
