#include "managers/ManagerController.h"

#include "hub/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace {

void Show(Node* node, bool visible) {
    if (node != nullptr) {
        node->SetActive(visible);
    }
}

}  // namespace

ManagerProfile* ManagerController::managerProfile() const {
    if (profileId == 0) {
        return nullptr;
    }
    GameManager* hub = GameManager::TryInstance();
    return hub ? hub->Profile(profileId) : nullptr;
}

void ManagerController::ManagerAssign() {
    if (managerProfile() == nullptr) {
        Log::Get().error("A manager slot was asked to take a fairy without one");
        profileId = 0;
        return;
    }
    hasManager = true;
    Show(emptyManager, false);
    Show(targetManager, true);
    if (managerAssign) {
        managerAssign();
    }
}

void ManagerController::ManagerUnassign() {
    profileId = 0;
    hasManager = false;
    Show(emptyManager, true);
    Show(targetManager, false);
}

void ManagerController::RequiredFields(Wiring& wiring) const {
    wiring.Need("emptyManager", emptyManager).Need("targetManager", targetManager);
}
