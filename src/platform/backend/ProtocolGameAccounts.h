#pragma once

#include "platform/backend/GameAccountService.h"
#include "platform/backend/ProtocolClient.h"

// The game-account service over the protocol; it lives on the same server.
class ProtocolGameAccounts : public GameAccountService {
public:
    explicit ProtocolGameAccounts(ProtocolClient& client);

    PendingPtr<std::string> CreateAccount(const std::string& name, const std::string& password) override;
    PendingPtr<GameSignIn> SignInLocalPlayer(const std::string& name, const std::string& password) override;
    std::string ServerAuthCode() const override;
    PendingPtr<Credential> ExchangeAuthCode(const std::string& serverAuthCode) override;

private:
    ProtocolClient& client;
    std::string serverAuthCode;  // in memory only
};
