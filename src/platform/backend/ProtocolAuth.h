#pragma once

#include "platform/backend/AuthService.h"
#include "platform/backend/ProtocolClient.h"

// The sign-in service over the protocol.
class ProtocolAuth : public AuthService {
public:
    explicit ProtocolAuth(ProtocolClient& client);

    std::optional<BackendUser> CurrentUser() const override;
    BackendSubscription OnStateChanged(std::function<void()> listener) override;
    PendingPtr<BackendUser> SignInAnonymously() override;
    PendingPtr<BackendUser> SignInWithCredential(const Credential& credential) override;
    PendingPtr<void> UpdateDisplayName(const std::string& displayName) override;
    PendingPtr<void> DeleteUser() override;

    // Reports the current state to listeners that subscribed since the last frame.
    void Poll();

private:
    PendingPtr<BackendUser> SignIn(WireRequest request);

    ProtocolClient& client;
    BackendEvent<> stateChanged;
    BackendSubscription relay;
};
