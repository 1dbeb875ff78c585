/*
 * Creates and signs in game accounts through JSON POST calls sent with Access::Anyone, and turns
 * each answer into a typed result or a malformed-answer error. A local sign-in leaves its code in
 * this object, where ServerAuthCode() can read it until an exchange spends it for a credential.
 * The sign-in callback writes to this object, so the object must still exist when the answer
 * arrives.
 */
#include "platform/backend/ProtocolGameAccounts.h"

namespace {
constexpr const char* kGamesProvider = "games";
}

ProtocolGameAccounts::ProtocolGameAccounts(ProtocolClient& client) : client(client) {}

PendingPtr<std::string> ProtocolGameAccounts::CreateAccount(const std::string& name, const std::string& password) {
    return client.Call<std::string>(ProtocolAnswer::Json("POST", "/v1/games/accounts", {{"name", name}, {"password", password}}),
                                    ProtocolClient::Access::Anyone,
                                    [](const nlohmann::json& answer, std::string* accountId, std::string* error) {
                                        if (ProtocolAnswer::String(answer, "accountId", accountId)) return true;
                                        *error = ProtocolAnswer::Malformed("no accountId");
                                        return false;
                                    });
}

PendingPtr<GameSignIn> ProtocolGameAccounts::SignInLocalPlayer(const std::string& name, const std::string& password) {
    return client.Call<GameSignIn>(ProtocolAnswer::Json("POST", "/v1/games/signin", {{"name", name}, {"password", password}}),
                                   ProtocolClient::Access::Anyone,
                                   [this](const nlohmann::json& answer, GameSignIn* signIn, std::string* error) {
                                       // Both fields are required. The test stops at the first
                                       // missing one, so signIn may be half filled when this
                                       // returns false.
                                       if (!ProtocolAnswer::String(answer, "accountId", &signIn->accountId) ||
                                           !ProtocolAnswer::String(answer, "serverAuthCode", &signIn->serverAuthCode)) {
                                           *error = ProtocolAnswer::Malformed("no accountId or serverAuthCode");
                                           return false;
                                       }
                                       // Reached after both fields were read, so a failed sign-in
                                       // leaves an earlier code in place.
                                       serverAuthCode = signIn->serverAuthCode;
                                       return true;
                                   });
}

std::string ProtocolGameAccounts::ServerAuthCode() const {
    return serverAuthCode;
}

PendingPtr<Credential> ProtocolGameAccounts::ExchangeAuthCode(const std::string& code) {
    // The code is good for one exchange only, whatever its outcome.
    if (code == serverAuthCode) serverAuthCode.clear();
    // ServerAuthCode() hands out a copy, so clearing the member above cannot empty a code the
    // caller got from it. A code other than the remembered one leaves the member alone.
    return client.Call<Credential>(ProtocolAnswer::Json("POST", "/v1/games/exchange", {{"serverAuthCode", code}}),
                                   ProtocolClient::Access::Anyone,
                                   [](const nlohmann::json& answer, Credential* credential, std::string* error) {
                                       credential->provider = kGamesProvider;
                                       if (ProtocolAnswer::String(answer, "credential", &credential->token)) return true;
                                       *error = ProtocolAnswer::Malformed("no credential");
                                       return false;
                                   });
}
