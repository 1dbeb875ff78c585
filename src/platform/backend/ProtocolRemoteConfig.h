#pragma once

#include <map>
#include <optional>

#include "platform/backend/ProtocolClient.h"
#include "platform/backend/RemoteConfig.h"

// Remote configuration over the protocol. The server hands parameters to signed-in players only,
// so a fetch started before the first sign-in of a run waits for it.
class ProtocolRemoteConfig : public RemoteConfig {
public:
    explicit ProtocolRemoteConfig(ProtocolClient& client);

    PendingPtr<void> FetchAll() override;
    bool Activate() override;
    std::string GetString(const std::string& key) const override;

private:
    void Send(PendingPtr<void> pending);

    ProtocolClient& client;
    std::map<std::string, std::string> active;
    std::optional<std::map<std::string, std::string>> fetched;
    std::vector<PendingPtr<void>> waitingForUser;
    BackendSubscription userWatch;
};
