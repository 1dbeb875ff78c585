#pragma once

#include "platform/engine/Controller.h"

class Animator;

// The branch's bird at the fruit: it drops fruit into the basket while a carrier harvests.
class BirdController : public Controller {
public:
    Animator* animator = nullptr;   // wired by the scene builder

    void StartCooking();
    // Rests, its basket given away, watching the carrier leave.
    void LookAtWasel();
    // A tap on the bird: reported only.
    void ClickOnBird();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
