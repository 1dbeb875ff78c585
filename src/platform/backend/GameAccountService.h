#pragma once

#include <string>

#include "platform/backend/AuthService.h"
#include "platform/backend/Pending.h"

// A successful sign-in to the game-account service.
struct GameSignIn {
    std::string accountId;
    std::string serverAuthCode;  // one-time, valid a few minutes; a secret: never logged
};

// The platform's game-account service: a player name and password, and the one-time server code
// that the sign-in service turns into a credential.
class GameAccountService {
public:
    virtual ~GameAccountService() = default;

    // Registers a player name (3 to 32 of A-Z a-z 0-9 _ . -) with a password (8 to 128 characters).
    virtual PendingPtr<std::string> CreateAccount(const std::string& name, const std::string& password) = 0;
    // Signs in the local player; on success ServerAuthCode() holds the new code.
    virtual PendingPtr<GameSignIn> SignInLocalPlayer(const std::string& name, const std::string& password) = 0;
    // The server code of the last successful sign-in of the local player; empty when there is none.
    virtual std::string ServerAuthCode() const = 0;
    // Turns a server code into a credential for AuthService::SignInWithCredential.
    virtual PendingPtr<Credential> ExchangeAuthCode(const std::string& serverAuthCode) = 0;
};
