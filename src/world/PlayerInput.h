#pragma once

#include "platform/engine/Controller.h"

class OnboardingController;

// Turns the introduction's pages on a sideways swipe or an arrow key. The pointer router decides
// what is a swipe (at most a second long, at least 0.09 of the screen's width, mainly sideways:
// platform/engine/PointerRouter.h); the scene hands it to the SwipeHandler on this node while
// the pages show.
class PlayerInput : public Controller {
public:
    // Taken from this node when it wakes.
    OnboardingController* onboardingController = nullptr;

    void Awake() override;
};
