/*
 * Wraps libsodium and returns results as text: hex for digests, unpadded base64url for tokens and
 * MACs. Init has to succeed before the rest is used.
 */
#include "server/core/Crypto.h"

#include <sodium.h>

#include <vector>

namespace qf::server {

// sodium_init gives 1 when the library is already initialised, so a second call counts as success
// too.
bool Crypto::Init() { return sodium_init() >= 0; }

std::string Crypto::RandomKey(size_t n) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out(n, 'A');
    // The size less the closing NUL is 62. randombytes_uniform avoids the bias a plain remainder
    // would give the first letters.
    for (auto& c : out) c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return out;
}

std::string Crypto::RandomToken(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string out = Base64UrlEncode(raw);
    // The string's destructor frees its memory without clearing it, so the raw bytes are wiped
    // first.
    sodium_memzero(raw.data(), raw.size());
    return out;
}

uint32_t Crypto::RandomBelow(uint32_t upper) { return randombytes_uniform(upper); }

uint32_t Crypto::SpreadBelow(uint32_t upper) {
    // splitmix64, seeded once per thread from the secure source.
    static thread_local uint64_t state = (uint64_t(randombytes_random()) << 32) | randombytes_random();
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Scales the top 32 bits by multiplying instead of taking a remainder: 0x80000000 with upper
    // 10 gives 5. The product is 64 bits wide, so it cannot overflow.
    return upper == 0 ? 0 : static_cast<uint32_t>((z >> 32) * upper >> 32);
}

namespace {

std::string Hex(const unsigned char* bytes, size_t n) {
    // sodium_bin2hex also writes a NUL, hence the extra byte that is dropped again below.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

}  // namespace

std::string Crypto::Sha256Hex(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return Hex(digest, sizeof digest);
}

std::string Crypto::ShortDigest(std::string_view text) {
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       nullptr, 0);
    return Hex(digest, sizeof digest);
}

std::string Crypto::Hmac(std::string_view key, std::string_view message) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The multi-part form takes a key of any length; the one-call form expects exactly 32 bytes.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(mac), sizeof mac));
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Texts of different length are told apart at once; only the contents are compared in constant
    // time.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Crypto::Base64UrlEncode(std::string_view bytes) {
    constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length includes a closing NUL, removed below: 32 bytes need 44 here and leave 43
    // characters.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      kVariant);
    out.resize(out.size() - 1);
    return out;
}

std::optional<std::string> Crypto::Base64UrlDecode(std::string_view text) {
    std::string out(text.size(), '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first foreign character and still reports
    // success, so end must be compared as well. "TQ==" is refused because decoding stops at the
    // padding.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::string Crypto::HashPassword(std::string_view password, uint64_t opsLimit, size_t memLimit) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), opsLimit, memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return {};
    }
    return out;
}

bool Crypto::VerifyPassword(const std::string& hash, std::string_view password) {
    // Salt and cost limits are read from the hash text, so hashes made under other limits still
    // verify.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace qf::server
