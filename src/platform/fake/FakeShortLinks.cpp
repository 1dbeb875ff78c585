/*
 * Makes short links and delivers received ones, both from Poll. The two sides meet in the map of
 * links made, which turns a short link back into its long one.
 */
#include "platform/fake/FakeShortLinks.h"

#include "platform/backend/Reachability.h"

std::string FakeShortLinks::GamePageUrl() const { return std::string(kBase) + "/play"; }

PendingPtr<std::string> FakeShortLinks::BuildShortLink(const ShortLinkRequest& request) {
    requests.push_back(request);
    auto answer = MakePending<std::string>();
    asked.push_back({answer, request.link});
    return answer;
}

void FakeShortLinks::ReceiveLink(const std::string& url) {
    // Looked up on receipt, so a short link is recognised only after the Poll that made it; an
    // unknown address passes unchanged.
    auto shortened = made.find(url);
    queued.push_back({shortened != made.end() ? shortened->second : url});
}

BackendSubscription FakeShortLinks::OnLinkReceived(std::function<void(const ReceivedLink&)> listener) {
    return linkReceived.Subscribe(std::move(listener));
}

void FakeShortLinks::Poll() {
    std::vector<Asked> due;
    due.swap(asked);
    for (Asked& request : due) {
        if (!network.HasConnection()) {
            request.answer->Reject(kNoNetworkError);
        } else if (!failWith.empty()) {
            request.answer->Reject(failWith);
        } else {
            // Numbered by the links already made: the first ends in "/l/1", and failed requests
            // use up no number.
            std::string shortLink = std::string(kBase) + "/l/" + std::to_string(made.size() + 1);
            made[shortLink] = request.link;
            request.answer->Resolve(shortLink);
        }
    }
    linkReceived.TakeNewcomers();
    if (queued.empty() || !linkReceived.HasListeners()) {
        return;
    }
    std::vector<ReceivedLink> links;
    links.swap(queued);
    for (const ReceivedLink& link : links) {
        linkReceived.Raise(link);
    }
}
