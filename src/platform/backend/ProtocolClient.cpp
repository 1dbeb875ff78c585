/*
 * Sends requests for the services, adds the ID token where one is needed and keeps the session
 * that supplies it. A request for a user goes from Send straight to SendWithToken while the token
 * is fresh; otherwise it sits in waiting until FinishRefresh sends it or fails it. After
 * construction only AdoptSession and SignOut change the uid, and both store the session before
 * they raise userChanged. Failures found locally go through Defer, so they reach the caller from a
 * later Poll and not from inside the call.
 */
#include "platform/backend/ProtocolClient.h"

#include <chrono>
#include <random>

#include <spdlog/spdlog.h>

namespace {

// An ID token this close to its expiry is refreshed before use, so a request never races it.
constexpr double kRefreshMarginSeconds = 60;

// Each byte gives two digits, high half first: 0xA7 becomes "a7", so 16 bytes make 32 characters.
std::string RandomHex(size_t bytes) {
    static const char* kHex = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned value = device() & 0xFFu;
        out += kHex[value >> 4];
        out += kHex[value & 0x0F];
    }
    return out;
}

}  // namespace

ProtocolClient::ProtocolClient(BackendTransport& transport, BackendOptions options)
    : transport(transport), options(std::move(options)) {
    // Without a file name the session lives in memory only: sessionFile stays empty and Store
    // returns at once.
    if (this->options.sessionFile.empty()) return;
    sessionFile.emplace(this->options.sessionFile);
    StoredSession stored = sessionFile->Load();
    user = stored.user;
    refreshToken = stored.refreshToken;
    pushToken = stored.pushToken;
}

double ProtocolClient::Now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ProtocolClient::Send(WireRequest request, Access access, BackendTransport::Completion done) {
    if (!transport.HasConnection()) {
        FailLater(std::move(done), kNoNetworkError);
        return;
    }
    if (request.timeoutSeconds <= 0) request.timeoutSeconds = options.requestTimeoutSeconds;
    if (access == Access::Anyone) {
        transport.Send(std::move(request), std::move(done));
        return;
    }
    if (!user) {
        FailLater(std::move(done), "not signed in");
        return;
    }
    if (TokenFresh()) {
        SendWithToken(std::move(request), std::move(done), true);
        return;
    }
    waiting.push_back({std::move(request), std::move(done), true});
    StartRefresh();
}

void ProtocolClient::FailLater(BackendTransport::Completion done, std::string error) {
    WireResponse failed;
    failed.error = std::move(error);
    Defer([done = std::move(done), failed] { done(failed); });
}

void ProtocolClient::Defer(std::function<void()> work) {
    deferred.push_back(std::move(work));
}

void ProtocolClient::Poll() {
    // Work deferred while this Poll runs waits for the next one.
    std::vector<std::function<void()>> due;
    due.swap(deferred);
    transport.Poll();
    for (auto& work : due) work();
}

PendingPtr<void> ProtocolClient::CallVoid(WireRequest request, Access access) {
    auto pending = MakePending<void>();
    Send(std::move(request), access, [pending](const WireResponse& response) {
        std::string failure = ProtocolAnswer::Failure(response);
        if (failure.empty()) pending->Resolve();
        else pending->Reject(failure);
    });
    return pending;
}

// An expiresIn of 3600 adopted at second 100 gives an expiry of 3700, so the token serves until
// just before 3640. One with a lifetime of 60 seconds or less never counts as fresh.
bool ProtocolClient::TokenFresh() const {
    return !idToken.empty() && Now() < idTokenExpiry - kRefreshMarginSeconds;
}

void ProtocolClient::SendWithToken(WireRequest request, BackendTransport::Completion done, bool mayRetry) {
    WireRequest sent = request;
    sent.headers["authorization"] = "Bearer " + idToken;
    std::string tokenUsed = idToken;
    transport.Send(std::move(sent), [this, request, done, mayRetry, tokenUsed](const WireResponse& response) {
        if (response.status != 401 || !mayRetry || !user) {
            done(response);
            return;
        }
        // The server no longer takes this token (expired early, or its key changed): refresh and retry once.
        if (idToken == tokenUsed) idToken.clear();
        // Another request may have renewed the token already; a newer one was not cleared above
        // and is used without a second refresh.
        if (TokenFresh()) {
            SendWithToken(request, done, false);
            return;
        }
        waiting.push_back({request, done, false});
        StartRefresh();
    });
}

void ProtocolClient::StartRefresh() {
    // One refresh serves all: requests that arrive meanwhile only join waiting.
    if (refreshing) return;
    refreshing = true;
    std::string used = refreshToken;
    WireRequest request = ProtocolAnswer::Json("POST", "/v1/auth/refresh", {{"refreshToken", refreshToken}});
    request.timeoutSeconds = options.requestTimeoutSeconds;
    transport.Send(std::move(request), [this, used](const WireResponse& response) { FinishRefresh(response, used); });
}

void ProtocolClient::FinishRefresh(const WireResponse& response, const std::string& refreshTokenUsed) {
    // The flag is reset and the queue emptied before any callback runs, because a completion or a
    // Send below may queue requests and start the next refresh.
    refreshing = false;
    std::vector<Waiting> queued;
    queued.swap(waiting);

    if (refreshTokenUsed != refreshToken) {
        // Another sign-in replaced the session meanwhile: the queued requests go out under it.
        for (auto& entry : queued) Send(std::move(entry.request), Access::User, std::move(entry.done));
        return;
    }
    nlohmann::json body;
    std::string error;
    if (ProtocolAnswer::Read(response, &body, &error) && AdoptSession(body, &error)) {
        // Not through Send: a token living 60 seconds or less would fail TokenFresh again, and the
        // requests would go round in refreshes without end.
        for (auto& entry : queued) SendWithToken(std::move(entry.request), std::move(entry.done), entry.mayRetry);
        return;
    }
    // These statuses are taken as the server's verdict on the refresh token. A lost connection or
    // a 503 fails the queued requests but keeps the sign-in for a later try.
    if (response.error.empty() && (response.status == 400 || response.status == 401 || response.status == 404)) {
        spdlog::warn("The backend refused the stored sign-in ({}); signed out", error);
        SignOut();
    }
    WireResponse failed = response;
    // Failure returns error ahead of the status, so the caller reads this text: a bare 503 gives
    // "sign-in could not be renewed: HTTP 503".
    if (failed.error.empty()) failed.error = "sign-in could not be renewed: " + error;
    for (auto& entry : queued) entry.done(failed);
}

bool ProtocolClient::AdoptSession(const nlohmann::json& answer, std::string* error) {
    BackendUser next;
    std::string nextIdToken;
    std::string nextRefreshToken;
    auto expiresIn = answer.find("expiresIn");
    // Everything required is checked before any member changes, so a bad answer leaves the old
    // session whole.
    if (!ProtocolAnswer::String(answer, "uid", &next.uid) || next.uid.empty() ||
        !ProtocolAnswer::String(answer, "idToken", &nextIdToken) || nextIdToken.empty() ||
        !ProtocolAnswer::String(answer, "refreshToken", &nextRefreshToken) || nextRefreshToken.empty() ||
        expiresIn == answer.end() || !expiresIn->is_number()) {
        *error = ProtocolAnswer::Malformed("the sign-in answer lacks uid, tokens or expiresIn");
        return false;
    }
    ProtocolAnswer::String(answer, "displayName", &next.displayName);
    ProtocolAnswer::Boolean(answer, "anonymous", &next.anonymous);

    // A refresh for the same uid replaces the tokens without raising userChanged.
    bool changed = !user || user->uid != next.uid;
    user = next;
    idToken = nextIdToken;
    idTokenExpiry = Now() + expiresIn->get<double>();
    refreshToken = nextRefreshToken;
    Store();
    if (changed) userChanged.Raise();
    return true;
}

void ProtocolClient::SetDisplayName(const std::string& displayName) {
    if (!user) return;
    user->displayName = displayName;
    Store();
}

// The push token survives. A refresh still under way finds refreshToken changed, and its queued
// requests then fail with "not signed in" unless another sign-in came first.
void ProtocolClient::SignOut() {
    bool hadUser = user.has_value();
    user.reset();
    idToken.clear();
    refreshToken.clear();
    Store();
    if (hadUser) userChanged.Raise();
}

const std::string& ProtocolClient::PushToken() {
    if (pushToken.empty()) {
        pushToken = RandomHex(16);
        Store();
    }
    return pushToken;
}

void ProtocolClient::Store() {
    if (!sessionFile) return;
    std::string error;
    if (!sessionFile->Save({user, refreshToken, pushToken}, &error)) {
        spdlog::warn("Cannot store the sign-in: {}", error);
    }
}
