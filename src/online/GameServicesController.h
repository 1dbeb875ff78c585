#pragma once

#include <string>

#include "platform/engine/Singleton.h"

class Backend;

// The platform's game-account service as the sign-in sees it: configured once, and the source of
// the one-time server code that the sign-in service turns into a credential.
class GameServicesController : public Singleton<GameServicesController> {
public:
    // Wired by the scene builder; without one there is never a server code.
    Backend* backend = nullptr;

    void Awake() override;
    void Start() override;

    // Readies the game-account service for sign-ins that hand out a server code.
    void InitializeGameServices();
    // The one-time server code of the account signed in to the game-account service; empty when
    // there is none. A secret: never logged.
    std::string GetServerAuthCode() const;
    // True once InitializeGameServices ran with a backend.
    bool IsActive() const { return active; }

private:
    bool kept = false;
    bool active = false;
};
