#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/backend/BackendSubscription.h"
#include "platform/backend/Pending.h"

// The account the sign-in service has signed in on this device.
struct BackendUser {
    std::string uid;
    std::string displayName;
    bool anonymous = false;
};

// Proof of an identity from another provider, accepted once by the sign-in service.
struct Credential {
    std::string provider;  // "games": the game-account service
    std::string token;     // a secret: never logged
};

// The sign-in service. A sign-in is stored in the data directory and restored by the next run.
class AuthService {
public:
    virtual ~AuthService() = default;

    // The signed-in account, or nothing.
    virtual std::optional<BackendUser> CurrentUser() const = 0;
    // Runs listener whenever the signed-in account changes, and once on the next Poll to report
    // the current state, so a stored sign-in reaches late subscribers too.
    virtual BackendSubscription OnStateChanged(std::function<void()> listener) = 0;

    // Creates a new anonymous account and signs it in.
    virtual PendingPtr<BackendUser> SignInAnonymously() = 0;
    // Signs in the account bound to credential (created on its first use).
    virtual PendingPtr<BackendUser> SignInWithCredential(const Credential& credential) = 0;
    // Sets the display name of the signed-in account (1 to 64 characters).
    virtual PendingPtr<void> UpdateDisplayName(const std::string& displayName) = 0;
    // Deletes the signed-in account at the service; afterwards nobody is signed in.
    virtual PendingPtr<void> DeleteUser() = 0;
};
