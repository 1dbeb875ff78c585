#pragma once

#include "platform/engine/Controller.h"

// The trunk piece of one branch (the branch view's child "trunk"): it takes one of the hub's four
// trunk looks, and the matching branch look goes to its first child.
class TrunkController : public Controller {
public:
    // Shows look number index (0 to 3).
    void SetTrunk(int index);
    // For a branch just added above the others: continues the pattern from the number of
    // branches in the container.
    void SetCalculation();
};
