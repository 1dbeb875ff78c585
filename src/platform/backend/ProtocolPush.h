#pragma once

#include "platform/backend/ProtocolClient.h"
#include "platform/backend/PushMessaging.h"

// Push messages over the protocol: the device token is registered for the signed-in user, then
// the server is asked for queued messages every BackendOptions::pushPollSeconds. A server that says it
// holds polls open is instead asked again as soon as it answers, each ask waiting there for a message.
class ProtocolPush : public PushService {
public:
    // Seconds an ask may wait on the server for a first message: below the idle limits of common proxies.
    static constexpr int kWaitSeconds = 25;
    // An answer with this header comes from a server that holds asks open.
    static constexpr const char* kWaitHeader = "x-push-wait";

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
    bool serverWaits = false;   // the last answer said the server holds asks open
    double nextAttempt = 0;     // monotonic seconds
};
