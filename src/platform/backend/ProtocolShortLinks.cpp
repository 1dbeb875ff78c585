/*
 * Builds short links on the server and turns received links into events. A received short link is
 * first resolved by asking the server for its redirect, while another link goes straight into the
 * queue. Poll later delivers the queue, so listeners run from there and not from ReceiveLink or a
 * network callback.
 */
#include "platform/backend/ProtocolShortLinks.h"

#include <spdlog/spdlog.h>

namespace {

constexpr size_t kMaxCodeLength = 128;

bool IsCodeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

ProtocolShortLinks::ProtocolShortLinks(ProtocolClient& client) : client(client) {}

std::string ProtocolShortLinks::GamePageUrl() const {
    return client.Options().publicBaseUrl + "/play";
}

PendingPtr<std::string> ProtocolShortLinks::BuildShortLink(const ShortLinkRequest& request) {
    nlohmann::json body = {{"link", request.link},
                           {"title", request.title},
                           {"description", request.description},
                           {"imageUrl", request.imageUrl},
                           {"suffix", "unguessable"}};
    return client.Call<std::string>(ProtocolAnswer::Json("POST", "/v1/links", body), ProtocolClient::Access::User,
                                    [](const nlohmann::json& answer, std::string* shortLink, std::string* error) {
                                        if (ProtocolAnswer::String(answer, "shortLink", shortLink)) return true;
                                        *error = ProtocolAnswer::Malformed("no shortLink");
                                        return false;
                                    });
}

std::string ProtocolShortLinks::ShortLinkCode(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    size_t path = url.find('/', scheme + 3);
    if (path == std::string::npos || url.compare(path, 3, "/l/") != 0) return "";
    std::string code = url.substr(path + 3);
    if (code.empty() || code.size() > kMaxCodeLength) return "";
    // The code becomes part of a request path, so a query, a fragment or a further slash
    // disqualifies the link: "/l/abc?x=1" gives an empty code.
    for (char c : code) {
        if (!IsCodeCharacter(c)) return "";
    }
    return code;
}

void ProtocolShortLinks::ReceiveLink(const std::string& url) {
    std::string code = ShortLinkCode(url);
    if (code.empty()) {
        queued.push_back({url});
        return;
    }
    client.Send({"GET", "/l/" + code}, ProtocolClient::Access::Anyone, [this](const WireResponse& response) {
        auto location = response.headers.find("location");
        // The long link is the location header of a 3xx answer. An answer without one is logged
        // and the link dropped, not queued in its short form.
        bool redirected = response.error.empty() && response.status >= 300 && response.status < 400;
        if (!redirected || location == response.headers.end() || location->second.empty()) {
            std::string failure = ProtocolAnswer::Failure(response);
            spdlog::warn("A received short link could not be resolved: {}", failure.empty() ? "no redirect" : failure);
            return;
        }
        queued.push_back({location->second});
    });
}

BackendSubscription ProtocolShortLinks::OnLinkReceived(std::function<void(const ReceivedLink&)> listener) {
    return linkReceived.Subscribe(std::move(listener));
}

void ProtocolShortLinks::Poll() {
    // Links already delivered are not repeated for listeners that join later.
    linkReceived.TakeNewcomers();
    if (queued.empty() || !linkReceived.HasListeners()) return;
    std::vector<ReceivedLink> due;
    // Swapped out first, so a link queued by a listener during Raise waits for the next Poll.
    due.swap(queued);
    for (const auto& link : due) linkReceived.Raise(link);
}
