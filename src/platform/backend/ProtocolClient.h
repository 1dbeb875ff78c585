#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/AuthService.h"
#include "platform/backend/BackendEvent.h"
#include "platform/backend/BackendOptions.h"
#include "platform/backend/BackendTransport.h"
#include "platform/backend/Pending.h"
#include "platform/backend/ProtocolAnswer.h"
#include "platform/backend/SessionFile.h"

// What every service of a protocol provider shares: the transport, the signed-in session with its
// tokens, and the queue of completions that wait for the next Poll.
class ProtocolClient {
public:
    // Whether a request carries the signed-in user's ID token.
    enum class Access { Anyone, User };

    // Restores the stored sign-in named by options, if any; its ID token is fetched on first use.
    ProtocolClient(BackendTransport& transport, BackendOptions options);

    // Sends request; fails with "no network" when the device reports none, and with "not signed in"
    // for Access::User without a user. An ID token that is missing or near expiry is refreshed first,
    // and once more when the server answers 401; a refused refresh signs the user out.
    void Send(WireRequest request, Access access, BackendTransport::Completion done);
    // Completes done with error during the next Poll: local failures keep the frame rule too.
    void FailLater(BackendTransport::Completion done, std::string error);
    // Runs work during the next Poll.
    void Defer(std::function<void()> work);
    // Delivers the transport's completions, then the work deferred before this frame.
    void Poll();

    // The device's report of a network, as the transport sees it.
    bool HasConnection() const { return transport.HasConnection(); }
    // Monotonic seconds.
    double Now() const;
    const BackendOptions& Options() const { return options; }

    // The signed-in account, or nothing.
    const std::optional<BackendUser>& User() const { return user; }
    // Takes over the session of a sign-in answer and stores it; false with *error when it is not one.
    bool AdoptSession(const nlohmann::json& answer, std::string* error);
    // Records the display name the server accepted, here and in the stored sign-in.
    void SetDisplayName(const std::string& displayName);
    // Forgets the session here and in the stored sign-in.
    void SignOut();
    // This device's push token, made once and kept with the stored sign-in.
    const std::string& PushToken();
    // Raised when the signed-in uid changes: a sign-in, a deletion, a refused refresh.
    BackendEvent<> userChanged;

    // Sends request and completes the result with read(answer object, &value, &error).
    template <class T>
    PendingPtr<T> Call(WireRequest request, Access access,
                       std::function<bool(const nlohmann::json&, T*, std::string*)> read) {
        auto pending = MakePending<T>();
        Send(std::move(request), access, [pending, read](const WireResponse& response) {
            nlohmann::json body;
            std::string error;
            T value{};
            if (!ProtocolAnswer::Read(response, &body, &error) || !read(body, &value, &error)) {
                pending->Reject(error);
                return;
            }
            pending->Resolve(std::move(value));
        });
        return pending;
    }
    // Sends request and completes the result once the server accepted it.
    PendingPtr<void> CallVoid(WireRequest request, Access access);
    // A result that fails during the next Poll, with "no network" when the device has none.
    template <class T>
    PendingPtr<T> Refuse(std::string error) {
        auto pending = MakePending<T>();
        if (!HasConnection()) error = kNoNetworkError;
        FailLater([pending](const WireResponse& response) { pending->Reject(response.error); }, std::move(error));
        return pending;
    }

private:
    struct Waiting {
        WireRequest request;
        BackendTransport::Completion done;
        bool mayRetry = true;
    };

    bool TokenFresh() const;
    void SendWithToken(WireRequest request, BackendTransport::Completion done, bool mayRetry);
    void StartRefresh();
    void FinishRefresh(const WireResponse& response, const std::string& refreshTokenUsed);
    void Store();

    BackendTransport& transport;
    BackendOptions options;
    std::optional<SessionFile> sessionFile;
    std::optional<BackendUser> user;
    std::string idToken;        // in memory only
    double idTokenExpiry = 0;   // monotonic seconds
    std::string refreshToken;
    std::string pushToken;
    bool refreshing = false;
    std::vector<Waiting> waiting;  // requests that wait for a fresh ID token
    std::vector<std::function<void()>> deferred;
};
