/*
 * Splits a slash-joined path into keys, checks each against the forbidden bytes, and appends its
 * percent-encoded form to the request target. Checking comes before encoding, so a rejected key
 * ends the work with an error.
 */
#include "platform/backend/DatabasePath.h"

namespace DatabasePath {

namespace {
constexpr size_t kMaxKeyBytes = 128;
}

bool IsKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and fail the control-character
    // test.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
        case '.': case '#': case '$': case '[': case ']': case '/':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool Target(const std::string& path, std::string* target, std::string* error) {
    std::string encoded = "/v1/db";
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        std::string_view key = std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty path, a doubled slash or a trailing one yields an empty key and fails here;
        // *target is then left untouched.
        if (!IsKey(key)) {
            *error = "invalid database path: every key must be 1 to 128 bytes without . # $ [ ] / or control characters";
            return false;
        }
        encoded += '/';
        encoded += Encode(key);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    *target = std::move(encoded);
    return true;
}

std::string Encode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half of the byte first, then the low: a space, 0x20, becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace DatabasePath
