/*
 * Hands the hub's sprite lists to TreeLooks for this node, with an index either given or worked
 * out from the branch count.
 */
#include "world/TrunkController.h"

#include <cstddef>
#include <string>
#include <vector>

#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "world/TreeLooks.h"

void TrunkController::SetTrunk(int index) {
    const GameManager& hub = GameManager::Instance();
    TreeLooks::Apply(*node(), hub.trunks, hub.branches, index);
}

void TrunkController::SetCalculation() {
    Node* branchView = node()->parent();
    Node* container = branchView ? branchView->parent() : nullptr;
    if (container == nullptr) {
        return;
    }
    int c = TreeLooks::BranchCount(*container);
    // Five branches leave 1 and give look 0; eight leave 0 and give look 3.
    int m = c % TreeLooks::kLooks;
    SetTrunk(m > 0 ? m - 1 : TreeLooks::kLooks - 1);
}
