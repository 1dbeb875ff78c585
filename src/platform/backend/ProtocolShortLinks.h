#pragma once

#include <vector>

#include "platform/backend/ProtocolClient.h"
#include "platform/backend/ShortLinks.h"

// Short links over the protocol, and the queue of links that opened the game.
class ProtocolShortLinks : public ShortLinks {
public:
    explicit ProtocolShortLinks(ProtocolClient& client);

    std::string GamePageUrl() const override;
    PendingPtr<std::string> BuildShortLink(const ShortLinkRequest& request) override;
    void ReceiveLink(const std::string& url) override;
    BackendSubscription OnLinkReceived(std::function<void(const ReceivedLink&)> listener) override;

    // Hands queued links to the listeners, once there are any.
    void Poll();

    // The code of a short link "<any base>/l/<code>", or empty for any other link.
    static std::string ShortLinkCode(const std::string& url);

private:
    ProtocolClient& client;
    BackendEvent<ReceivedLink> linkReceived;
    std::vector<ReceivedLink> queued;
};
