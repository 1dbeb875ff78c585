#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/core/ServiceContext.h"

namespace qf::server {

// The game-account service: named accounts with argon2id passwords, a one-time server code after
// sign-in, and the exchange of that code for a credential that /v1/auth/credential accepts once.
class GameAccountsApi {
public:
    static constexpr const char* kServerCode = "code";
    static constexpr const char* kCredential = "credential";

    static Response CreateAccount(const ServiceContext& ctx, const nlohmann::json& body);
    static Response SignIn(const ServiceContext& ctx, const nlohmann::json& body);
    static Response Exchange(const ServiceContext& ctx, const nlohmann::json& body);

    // Marks a valid code of kind as used and answers its account; nullopt when unknown, used or expired.
    static std::optional<std::string> Consume(SqlTransaction& tx, const std::string& code, const char* kind,
                                              int64_t now);

private:
    static std::string Issue(const ServiceContext& ctx, SqlTransaction& tx, const std::string& accountId,
                             const char* kind);
};

}  // namespace qf::server
