#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/core/Response.h"
#include "server/core/ServiceSettings.h"
#include "server/storage/SqlTransaction.h"

namespace qf::server {

// Slows down and then locks the guessing of passwords. Every attempt is counted before its password is
// checked, per account name (without regard to case) and per address, in the database, so that parallel
// guesses and other server processes see the same counts; a correct password clears the name's count.
class SignInGuard {
public:
    // Failures are forgotten after this long without one.
    static constexpr int64_t kMemorySeconds = 3600;
    // The longest slow-down between two attempts before the lock.
    static constexpr int64_t kLongestDelaySeconds = 64;

    SignInGuard(const ServiceSettings& settings, const std::string& name, const std::string& address);

    // Counts one attempt at now inside tx. When the name or the address must wait answers the refusal
    // instead (429 with the seconds to wait, and "lockedUntil" once locked) and counts nothing.
    std::optional<Response> Attempt(SqlTransaction& tx, int64_t now) const;
    // The attempt had the right password.
    void Succeeded(SqlTransaction& tx) const;

private:
    struct Counter {
        std::string key;
        int64_t failuresBeforeLock;
        const char* what;
    };

    const ServiceSettings& settings_;
    Counter name_;
    Counter address_;
};

}  // namespace qf::server
