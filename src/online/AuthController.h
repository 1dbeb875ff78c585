#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/backend/AuthService.h"
#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Backend;

// Holds the signed-in account and makes every call to the sign-in service.
class AuthController : public Singleton<AuthController> {
public:
    // The generated display name: this prefix and the first kGeneratedUidLength characters of the uid.
    static constexpr const char* kGeneratedNamePrefix = "player_";
    static constexpr std::size_t kGeneratedUidLength = 8;

    // Wired by the scene builder; null plays as a sign-in service that is never bound.
    Backend* backend = nullptr;
    // The signed-in account, empty when nobody is.
    std::optional<BackendUser> User;
    // Set by the settings before a sign-in; runs after that sign-in succeeded.
    std::function<void()> OnSignin;
    // Raised whenever User changes: a sign-in restored, made, or an account deleted.
    Event<> OnUserChanged;
    // Set by the settings with OnSignin; runs with the reason when that sign-in failed.
    std::function<void(const std::string& error)> OnSigninError;

    void Awake() override;
    void Start() override;

    // The display name of User; empty when nobody is signed in.
    std::string UserName() const;
    // "player_" and the first eight characters of uid.
    static std::string GeneratedName(const std::string& uid);

    // True once the sign-in service is bound (the backend's check succeeded).
    bool IsBound() const { return auth != nullptr; }
    // True once the bound service reported its state once, so a stored sign-in is in User.
    bool HasReportedState() const { return stateReported; }

    // Binds the sign-in service; runs when the backend's check succeeded.
    void InitializeAuth();
    // Takes a signed-in account the service reports when nobody is in User; never clears User.
    void HandleAuthStateChange();

    // Signs in a new anonymous account, or starts the game offline when that cannot be done.
    void AnonymousLogin();
    // Sets the display name of User at the service.
    Task UpdateUserProfile(std::string DisplayName);
    // Turns a one-time server code of the game-account service into a credential and signs in with it.
    void AuthanticateWithAuthCode(std::string authCode);
    // Replaces the account in use (its cloud record and world-total share removed first) by the
    // account of credential.
    void AuthanticateUserWithCredential(Credential credential);
    // Deletes User at the sign-in service, which also takes the trees it added out of the world total.
    Task DeleteUser();
    // Signs in with credential; on success the account's cloud record is loaded.
    Task AuthanticateNewUser(Credential credential);

private:
    Task AnonymousSignIn();
    Task ExchangeAndAuthenticate(std::string authCode);
    void OfflineStart();
    void ReportSigninError(const std::string& error);
    void SetUser(std::optional<BackendUser> user);

    bool kept = false;
    AuthService* auth = nullptr;
    BackendSubscription stateSubscription;
    Event<>::Token readyToken;
    bool stateReported = false;
};
