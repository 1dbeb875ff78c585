#pragma once

#include "platform/backend/ProtocolClient.h"
#include "platform/backend/PushMessaging.h"

// Push messages over the protocol: the device token is registered for the signed-in user, then
// the server is asked for queued messages every BackendOptions::pushPollSeconds.
class ProtocolPush : public PushMessaging {
public:
    explicit ProtocolPush(ProtocolClient& client);

    BackendSubscription OnTokenReceived(std::function<void(const std::string& token)> listener) override;
    BackendSubscription OnMessageReceived(std::function<void(const PushMessage& message)> listener) override;

    // Registers, asks for messages when due, and greets late token listeners.
    void Poll();

private:
    void Register();
    void Fetch();

    ProtocolClient& client;
    BackendEvent<std::string> tokenReceived;
    BackendEvent<PushMessage> messageReceived;
    std::string registeredUid;  // the user the token is registered for; empty before
    bool busy = false;          // a registration or fetch is in flight
    double nextAttempt = 0;     // monotonic seconds
};
