#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/core/Request.h"
#include "server/core/ServiceContext.h"

namespace qf::server {

// Sign-in: anonymous accounts, token refresh with rotation, sign-out, display names, deletion and
// game-account credentials.
class AuthApi {
public:
    static Response Anonymous(const ServiceContext& ctx);
    static Response Refresh(const ServiceContext& ctx, const nlohmann::json& body);
    static Response SignOut(const ServiceContext& ctx, const nlohmann::json& body);
    static Response Me(const ServiceContext& ctx, const std::string& uid);
    static Response Profile(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body);
    static Response DeleteMe(const ServiceContext& ctx, const std::string& uid);
    static Response Credential(const ServiceContext& ctx, const nlohmann::json& body);

    // Length of a uid: letters and digits.
    static constexpr size_t kUidLength = 28;
    // A refresh token presented again this soon after its rotation, while its successor is still unused,
    // is taken for a retry whose answer was lost rather than for a stolen copy.
    static constexpr int64_t kRetryGraceSeconds = 30;

private:
    static nlohmann::json Session(const ServiceContext& ctx, SqlTransaction& tx, const std::string& uid,
                                  const std::string& refreshToken);
    // A new refresh token of family (a new family when empty).
    static std::string NewRefreshToken(const ServiceContext& ctx, SqlTransaction& tx, const std::string& uid,
                                       const std::string& family = "");
    // Removes an account held with ServiceContext::HoldForDeletion and everything of it; answers the
    // highest totaltrees it reached.
    static double DeleteAccount(SqlTransaction& tx, const std::string& uid);
};

}  // namespace qf::server
