/*
 * Obtains the signing secret and uses it to make and check sign-in tokens. LoadSecret prefers the
 * configured value, then tries to create the secret file, and reads the existing one if creation
 * finds it there. Issue joins an encoded JSON payload and its HMAC with a dot; Verify recomputes
 * the HMAC before it decodes anything. Tokens are not stored here, so a changed secret invalidates
 * those already issued.
 */
#include "server/core/TokenSigner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "server/core/Crypto.h"

namespace qf::server {
namespace {

constexpr size_t kMinimumSecret = 32;
constexpr const char* kSecretFile = "signing-secret";

bool ReadAll(int fd, std::string* out) {
    char buffer[256];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
    return n == 0;
}

}  // namespace

std::string TokenSigner::LoadSecret(const std::string& dataDir, const std::string& setting, std::string* error) {
    if (!setting.empty()) {
        if (setting.size() < kMinimumSecret) {
            *error = "the signing secret setting must hold at least 32 characters";
            return {};
        }
        return setting;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string path = (std::filesystem::path(dataDir) / kSecretFile).string();
    // O_EXCL: when two servers start on one data directory, only one writes the file and both read it.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        std::string secret = Crypto::RandomToken(48);
        bool ok = write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) && fsync(fd) == 0;
        close(fd);
        if (!ok) {
            *error = "cannot write the signing secret file " + path + ": " + std::strerror(errno);
            // A short file left behind would make the next start take the reading path below and
            // fail there.
            unlink(path.c_str());
            return {};
        }
        return secret;
    }
    // An existing file is the only failure to go on from; it leads to the reading loop.
    if (errno != EEXIST) {
        *error = "cannot create the signing secret file " + path + ": " + std::strerror(errno);
        return {};
    }
    std::string secret;
    // At most 50 reads with 10 ms after each, so about half a second before giving up.
    for (int attempt = 0; attempt < 50; ++attempt) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *error = "cannot read the signing secret file " + path + ": " + std::strerror(errno);
            return {};
        }
        // ReadAll appends, so the bytes of an earlier short read must go first.
        secret.clear();
        bool ok = ReadAll(fd, &secret);
        close(fd);
        if (ok && secret.size() >= kMinimumSecret) return secret;
        // Another server has just created the file and is still writing it.
        usleep(10000);
    }
    *error = "the signing secret file " + path + " is unreadable or too short";
    return {};
}

std::string TokenSigner::Issue(const std::string& uid, int64_t issuedAt, int64_t expiresAt) const {
    nlohmann::json payload = {{"uid", uid}, {"iat", issuedAt}, {"exp", expiresAt}};
    std::string body = Crypto::Base64UrlEncode(payload.dump());
    // The HMAC covers the encoded text, not the JSON, so Verify can check it without having to
    // reproduce the same serialisation.
    return body + "." + Crypto::Hmac(secret_, body);
}

std::optional<std::string> TokenSigner::Verify(const std::string& token, int64_t now) const {
    size_t dot = token.find('.');
    if (dot == std::string::npos || token.size() > 1024) return std::nullopt;
    std::string body = token.substr(0, dot);
    if (!Crypto::ConstantTimeEquals(Crypto::Hmac(secret_, body), std::string_view(token).substr(dot + 1))) {
        return std::nullopt;
    }
    auto decoded = Crypto::Base64UrlDecode(body);
    if (!decoded) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which fails the is_object test
    // below.
    auto payload = nlohmann::json::parse(*decoded, nullptr, false);
    if (!payload.is_object() || !payload.contains("uid") || !payload["uid"].is_string() || !payload.contains("exp") ||
        !payload["exp"].is_number_integer()) {
        return std::nullopt;
    }
    // The expiry second itself is already too late: a token with exp 1000 passes at 999 and fails
    // at 1000.
    if (payload["exp"].get<int64_t>() <= now) return std::nullopt;
    return payload["uid"].get<std::string>();
}

}  // namespace qf::server
