#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/backend/BackendEvent.h"
#include "platform/backend/ShortLinks.h"

class Reachability;

// A short-link service held in memory. Requests complete on the next Poll: with a short link
// "<page base>/l/<n>" while the network is on and failWith is empty, else with that failure. Links
// received wait for a listener, as the real service's do; a short link it made is handed on as
// the long link behind it.
class FakeShortLinks : public ShortLinks {
public:
    static constexpr const char* kBase = "https://quillfern.test";

    // Every request, in the order asked.
    std::vector<ShortLinkRequest> requests;
    // The long link behind each short link made.
    std::map<std::string, std::string> made;
    std::string failWith;

    explicit FakeShortLinks(const Reachability& network) : network(network) {}

    std::string GamePageUrl() const override;
    PendingPtr<std::string> BuildShortLink(const ShortLinkRequest& request) override;
    void ReceiveLink(const std::string& url) override;
    BackendSubscription OnLinkReceived(std::function<void(const ReceivedLink&)> listener) override;

    void Poll();

private:
    struct Asked {
        PendingPtr<std::string> answer;
        std::string link;
    };

    const Reachability& network;
    std::vector<Asked> asked;
    std::vector<ReceivedLink> queued;
    BackendEvent<ReceivedLink> linkReceived;
};
