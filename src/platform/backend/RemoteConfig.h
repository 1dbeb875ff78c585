#pragma once

#include <string>

#include "platform/backend/Pending.h"

// Server-side parameters, all texts. Fetched values take effect only when activated.
class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;

    // Fetches every parameter from the server, never from a cache.
    virtual PendingPtr<void> FetchAll() = 0;
    // Makes the last fetched values the active ones; false when there was nothing new to activate.
    virtual bool Activate() = 0;
    // The active value of key; empty when the key is unknown.
    virtual std::string GetString(const std::string& key) const = 0;
};
