#pragma once

#include <functional>
#include <string>

#include "platform/backend/BackendSubscription.h"
#include "platform/backend/Pending.h"

// What a short link points to and how its preview looks when shared.
struct ShortLinkRequest {
    std::string link;  // a link to the game's web page, see ShortLinks::GamePageUrl
    std::string title;
    std::string description;
    std::string imageUrl;
};

// A link that opened the game: a deep link, or the long link behind a short one.
struct ReceivedLink {
    std::string url;
};

// The short-link service and the receiving side of links.
class ShortLinks {
public:
    virtual ~ShortLinks() = default;

    // The address of the game's web page on this backend; only links to it are shortened.
    virtual std::string GamePageUrl() const = 0;
    // Builds a short link with an unguessable code.
    virtual PendingPtr<std::string> BuildShortLink(const ShortLinkRequest& request) = 0;
    // Hands over a link that opened the game (for example from the command line). A short link of
    // this backend is resolved first. Links wait until somebody listens.
    virtual void ReceiveLink(const std::string& url) = 0;
    // Runs listener on the main thread for each received link.
    virtual BackendSubscription OnLinkReceived(std::function<void(const ReceivedLink&)> listener) = 0;
};
