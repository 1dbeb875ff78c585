#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/backend/BackendSubscription.h"

// A message queued for this device by an operator.
struct PushMessage {
    std::string id;
    std::string from;
    std::string title;
    std::string body;
    std::int64_t sentAt = 0;  // Unix seconds
};

// Push messages. While anybody listens and a user is signed in, the provider registers this
// device's token and asks the server for queued messages every so often.
class PushService {
public:
    virtual ~PushService() = default;

    // Runs listener with the device token once it is registered (and for a late listener, on the next Poll).
    virtual BackendSubscription OnTokenReceived(std::function<void(const std::string& token)> listener) = 0;
    // Runs listener for every message that arrives.
    virtual BackendSubscription OnMessageReceived(std::function<void(const PushMessage& message)> listener) = 0;
};
