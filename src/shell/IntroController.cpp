/*
 * Sets the scene manager's sleep timeout, waits 3.5 seconds in a task, then loads the splash
 * scene; the manager is looked up again after the wait, and its absence is logged.
 */
#include "shell/IntroController.h"

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TaskWaits.h"

void IntroController::Start() {
    if (SceneManager* manager = scene()->manager()) {
        manager->screenSleepTimeout = kScreenSleepSeconds;
    }
    StartTask(ShowIntro());
}

Task IntroController::ShowIntro() {
    co_await Wait(kShowSeconds);
    if (SceneManager* manager = scene()->manager()) {
        manager->LoadScene(kNextScene);
    } else {
        Log::Get().error("The intro has no scene manager to load \"{0}\" with", kNextScene);
    }
}
