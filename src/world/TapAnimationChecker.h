#pragma once

#include "platform/engine/Controller.h"

class Node;

// The moving pointer of a tap hint, switched by the server ("TAP_ANIMATION_STATUS"): off, the
// hint keeps its text and loses its pointer. It sits on the hint and is asked again each time the
// hint shows, so a value fetched during the run takes effect at the next hint.
class TapAnimationChecker : public Controller {
public:
    // Wired by the scene builder: the pointer picture.
    Node* animation = nullptr;

    void Awake() override;
    void OnEnable() override;
    // Shows the pointer when the switch is on (and hides it when it is not).
    void TapOn();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    bool SwitchedOn() const;
};
