#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qf::server {

// The libsodium primitives the server uses: secure random ids, hashes, HMAC and password hashing.
class Crypto {
public:
    // Initialises libsodium; answers false when the library cannot run.
    static bool Init();
    // n random characters from [A-Za-z0-9].
    static std::string RandomKey(size_t n);
    // n random bytes, base64url without padding.
    static std::string RandomToken(size_t bytes);
    // Uniform random number in [0, upper).
    static uint32_t RandomBelow(uint32_t upper);
    // A number in [0, upper) for spreading load and sampling, never for secrets: no system call, so it
    // costs nothing inside a transaction that every other writer waits for.
    static uint32_t SpreadBelow(uint32_t upper);
    // SHA-256 of text as lower-case hex; how stored tokens and codes are kept.
    static std::string Sha256Hex(std::string_view text);
    // A 128-bit digest as hex; the version tag of a database value.
    static std::string ShortDigest(std::string_view text);
    // HMAC-SHA256 of message under key, base64url.
    static std::string Hmac(std::string_view key, std::string_view message);
    // Compares two texts in time that does not depend on where they differ.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
    static std::string Base64UrlEncode(std::string_view bytes);
    static std::optional<std::string> Base64UrlDecode(std::string_view text);
    // argon2id hash of password in libsodium's self-describing text form; empty when out of memory.
    static std::string HashPassword(std::string_view password, uint64_t opsLimit, size_t memLimit);
    static bool VerifyPassword(const std::string& hash, std::string_view password);
};

}  // namespace qf::server
