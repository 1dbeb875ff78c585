/*
 * Runs the hand-over to the loading bar as a task of its own.
 */
#include "shell/StartupExit.h"

#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "shell/Loading.h"

void StartupExit::Start() { StartTask(LoadGame()); }

Task StartupExit::LoadGame() {
    co_await NextFrame();
    if (Loading* loading = scene()->FindObjectOfType<Loading>()) {
        // Started through the Loading object.
        loading->StartTask(loading->StartLoading());
    }
}
