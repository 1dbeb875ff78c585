#pragma once

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"

// The intro scene: keeps the screen awake for the start-up and moves on to the splash.
class IntroController : public Controller {
public:
    static constexpr int kScreenSleepSeconds = 180;
    static constexpr double kShowSeconds = 3.5;
    static constexpr const char* kNextScene = "Splash";

    void Start() override;

private:
    Task ShowIntro();
};
