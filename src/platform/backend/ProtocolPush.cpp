/*
 * Drives push messaging from repeated Poll calls, which either register the device token or fetch
 * queued messages. The busy flag keeps one request in flight at a time, nextAttempt spaces the
 * requests, and registeredUid ties the registration to one user. The answers arrive in callbacks
 * that update this state and raise the events, so the object must outlive its requests.
 */
#include "platform/backend/ProtocolPush.h"

#include <spdlog/spdlog.h>

#include "platform/backend/DatabasePath.h"

namespace {

// The least time between two asks of a server that holds them open.
constexpr double kRepollSeconds = 1;

}  // namespace

ProtocolPush::ProtocolPush(ProtocolClient& client) : client(client) {}

BackendSubscription ProtocolPush::OnTokenReceived(std::function<void(const std::string& token)> listener) {
    return tokenReceived.Subscribe(std::move(listener));
}

BackendSubscription ProtocolPush::OnMessageReceived(std::function<void(const PushMessage& message)> listener) {
    return messageReceived.Subscribe(std::move(listener));
}

void ProtocolPush::Poll() {
    // Messages are not replayed, so new message listeners need no greeting.
    messageReceived.TakeNewcomers();
    // A change of user makes this false: with registeredUid "a" and user "b" signed in, the token
    // is registered again for "b".
    bool registered = client.User() && registeredUid == client.User()->uid;
    // Newcomers taken while unregistered are not forgotten: the Raise after a successful
    // registration reaches them.
    for (auto id : tokenReceived.TakeNewcomers()) {
        if (registered) tokenReceived.RaiseOne(id, client.PushToken());
    }
    bool wanted = tokenReceived.HasListeners() || messageReceived.HasListeners();
    if (!wanted || busy || !client.User() || !client.HasConnection() || client.Now() < nextAttempt) return;
    if (registered) Fetch();
    else Register();
}

void ProtocolPush::Register() {
    busy = true;
    // Copied because the user may change while the request is in flight. The answer then records
    // the old uid, and the next Poll sees the mismatch.
    std::string uid = client.User()->uid;
    auto request = ProtocolAnswer::Json("POST", "/v1/push/register", {{"token", client.PushToken()}});
    client.Send(std::move(request), ProtocolClient::Access::User, [this, uid](const WireResponse& response) {
        busy = false;
        std::string failure = ProtocolAnswer::Failure(response);
        if (!failure.empty()) {
            spdlog::warn("Push registration failed: {}", failure);
            nextAttempt = client.Now() + client.Options().pushPollSeconds;
            return;
        }
        registeredUid = uid;
        nextAttempt = 0;  // ask for waiting messages right away
        // Without this, a listener that joined during the request would hear the token twice, here
        // and on the next Poll.
        tokenReceived.TakeNewcomers();  // they hear the token now
        tokenReceived.Raise(client.PushToken());
    });
}

void ProtocolPush::Fetch() {
    busy = true;
    WireRequest request{"GET", "/v1/push/messages?token=" + DatabasePath::Encode(client.PushToken())};
    // The first ask goes without a wait, as the server has not yet shown the header. The local
    // time-out grows by the wait: with a request time-out of 10 seconds it becomes 35, so a held
    // ask is not cut off early.
    if (serverWaits) {
        request.target += "&wait=" + std::to_string(kWaitSeconds);
        request.timeoutSeconds = kWaitSeconds + client.Options().requestTimeoutSeconds;
    }
    client.Send(std::move(request), ProtocolClient::Access::User, [this](const WireResponse& response) {
        busy = false;
        nlohmann::json answer;
        std::string error;
        bool read = ProtocolAnswer::Read(response, &answer, &error);
        // A failed read clears the flag, so the next ask is a plain one after the normal poll
        // interval.
        serverWaits = read && response.headers.count(kWaitHeader) > 0;
        // A server that holds asks open is asked again soon; the floor spares a faulty one a request per frame.
        nextAttempt = client.Now() + (serverWaits ? kRepollSeconds : client.Options().pushPollSeconds);
        if (!read) {
            spdlog::warn("Asking for push messages failed: {}", error);
            return;
        }
        auto messages = answer.find("messages");
        if (messages == answer.end() || !messages->is_array()) {
            spdlog::warn("Asking for push messages failed: {}", ProtocolAnswer::Malformed("no messages list"));
            return;
        }
        for (const auto& entry : *messages) {
            PushMessage message;
            if (!entry.is_object() || !ProtocolAnswer::String(entry, "from", &message.from)) {
                spdlog::warn("A push message without sender was skipped");
                continue;
            }
            std::int64_t numericId = 0;
            // The id may be a text or a number: 42 becomes "42". A message without either is still
            // delivered.
            if (!ProtocolAnswer::String(entry, "id", &message.id) && ProtocolAnswer::Integer(entry, "id", &numericId)) {
                message.id = std::to_string(numericId);
            }
            ProtocolAnswer::String(entry, "title", &message.title);
            ProtocolAnswer::String(entry, "body", &message.body);
            ProtocolAnswer::Integer(entry, "sentAt", &message.sentAt);
            messageReceived.Raise(message);
        }
    });
}
