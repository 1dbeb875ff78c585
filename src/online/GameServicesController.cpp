#include "online/GameServicesController.h"

#include "platform/backend/Backend.h"

void GameServicesController::Awake() { kept = KeepFirstInstance(); }

void GameServicesController::Start() {
    if (kept) {
        InitializeGameServices();
    }
}

void GameServicesController::InitializeGameServices() {
    // The desktop service needs no set-up: its sign-in always hands out a server code.
    active = backend != nullptr;
}

std::string GameServicesController::GetServerAuthCode() const {
    return active ? backend->GameAccounts().ServerAuthCode() : std::string();
}
