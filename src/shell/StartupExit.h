#pragma once

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"

// The splash's start-up while the game plays without the online one: it goes straight to the
// single exit every start-up path ends in, which starts the loading bar.
class StartupExit : public Controller {
public:
    void Start() override;

    // Waits for the end of the current frame, then starts the loading bar of the scene, if it has one.
    Task LoadGame();
};
