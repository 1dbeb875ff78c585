#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qf::server {

// Issues and checks the short-lived ID tokens: a base64url payload and its HMAC-SHA256 under the
// signing secret, so any server process holding the secret can check them without a database read.
class TokenSigner {
public:
    explicit TokenSigner(std::string secret) : secret_(std::move(secret)) {}

    // Reads the secret from setting when given, else from dataDir/signing-secret, creating that file
    // (owner read/write only) with a fresh random secret on first start. Empty with error set on failure.
    static std::string LoadSecret(const std::string& dataDir, const std::string& setting, std::string* error);

    // A token for uid valid until expiresAt (Unix seconds).
    std::string Issue(const std::string& uid, int64_t issuedAt, int64_t expiresAt) const;
    // The uid of a well-signed token that has not expired at now.
    std::optional<std::string> Verify(const std::string& token, int64_t now) const;

private:
    std::string secret_;
};

}  // namespace qf::server
