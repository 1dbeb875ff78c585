#pragma once

#include "platform/engine/Controller.h"

class Node;
class SpinWheelScreenController;
class Text;

// The offer after a toucan's basket is caught: the catch number and a free spin to claim or skip.
class FreeSpinScreenController : public Controller {
public:
    // Below this many catches the screen tells how toucans are caught.
    static constexpr int kInstructionBelow = 5;

    // Wired by the scene builder.
    Text* totalCatchToucanText = nullptr;
    Node* instruction = nullptr;
    Node* FreeButton = nullptr;
    // A second claim button that stays hidden.
    Node* claimButton = nullptr;
    SpinWheelScreenController* spinScreen = nullptr;

    // Each showing starts with the claim button in view.
    void OnEnable() override;

    void Show();
    void SetTotalToucan(int totalToucan);
    // Hides the offer, grants a free spin and opens the wheel.
    void ClickOnFreeClaim();
    // The skip button, the close button, a tap beside the offer and Back.
    void ClickOnSkip();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
