/*
 * Dresses the locked trunk pieces so that their looks carry on the cycle from the number of
 * branches in the parent container. This happens once at Start; a later change in that number
 * shows only after another SetTrunk call.
 */
#include "world/LockTreeTrunkController.h"

#include <cstddef>

#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "world/TreeLooks.h"

void LockTreeTrunkController::Start() { SetTrunk(); }

void LockTreeTrunkController::SetTrunk() {
    Node* container = node()->parent();
    if (container == nullptr) {
        return;
    }
    const GameManager& hub = GameManager::Instance();
    int first = TreeLooks::BranchCount(*container) % TreeLooks::kLooks;
    for (std::size_t j = 0; j < trunks.size(); ++j) {
        if (trunks[j] != nullptr) {
            // With c branches, piece j takes look (c + j) modulo kLooks. A null piece is skipped
            // but still uses up its place in the cycle.
            int look = (first + static_cast<int>(j)) % TreeLooks::kLooks;
            TreeLooks::Apply(*trunks[j]->node(), hub.trunks, hub.branches, look);
        }
    }
}

void LockTreeTrunkController::RequiredFields(Wiring& wiring) const {
    wiring.Need("trunks", !trunks.empty());
}
