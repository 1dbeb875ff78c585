#pragma once

#include <functional>

#include "platform/engine/Controller.h"

class InputField;

// The developers' field for tree coins: adds the typed number of coins as a tree reward.
class TestingTreeCoin : public Controller {
public:
    // Wired by the scene builder.
    InputField* treeCoinField = nullptr;
    // Adds a tree reward through the tree counter; wired by the game scene.
    std::function<void(float trees)> updateTree;

    // A whole number of coins n adds n / 100 trees; any other text adds nothing and says why.
    void ClickOnSubmitTreeCoin();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
