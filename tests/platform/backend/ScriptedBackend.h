#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/backend/ProtocolBackend.h"
#include "platform/backend/ScriptedTransport.h"
#include "platform/backend/TestSupport.h"

// A sign-in service as the server runs it: anonymous accounts, refresh tokens "refresh-<uid>",
// short-lived ID tokens "id-<n>". Requests it does not know go to rest, with the token checked.
struct FakeAuthServer {
    int issued = 0;
    std::set<std::string> validTokens;
    bool refuseRenewal = false;
    int expiresIn = 3600;
    std::function<WireResponse(const WireRequest&)> rest;

    WireResponse operator()(const WireRequest& request) {
        if (request.target == "/v1/auth/anonymous") return Issue("u1");
        if (request.target == "/v1/auth/refresh") {
            if (refuseRenewal) return ScriptedTransport::Error(401, "unauthenticated");
            std::string refresh = nlohmann::json::parse(request.body).value("refreshToken", "");
            return Issue(refresh.substr(std::string("refresh-").size()));
        }
        auto authorization = request.headers.find("authorization");
        if (authorization == request.headers.end() || !validTokens.count(authorization->second.substr(7))) {
            return ScriptedTransport::Error(401, "unauthenticated");
        }
        if (request.method == "DELETE" && request.target == "/v1/auth/me") return ScriptedTransport::Answer(200, nlohmann::json::object());
        return rest ? rest(request) : ScriptedTransport::Answer(200, {{"value", nullptr}, {"etag", "e0"}});
    }

    WireResponse Issue(const std::string& uid) {
        std::string token = "id-" + std::to_string(++issued);
        validTokens.insert(token);
        return ScriptedTransport::Answer(200, ScriptedTransport::Session(uid, token, expiresIn));
    }
};

// A protocol backend on a scripted transport with a hand-stepped clock.
class ScriptedBackend {
public:
    explicit ScriptedBackend(const std::string& sessionFile = "") {
        auto owned = std::make_unique<ScriptedTransport>();
        transport = owned.get();
        BackendOptions options;
        options.clock = [this] { return now; };
        options.sessionFile = sessionFile;
        options.publicBaseUrl = "http://game.test";
        options.pushPollSeconds = 30;
        options.analyticsFlushSeconds = 10;
        backend = std::make_unique<ProtocolBackend>(std::move(owned), options);
    }
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    // Polls frame by frame until pending completes (a few frames at most on this transport).
    template <class T>
    PendingPtr<T> Finish(PendingPtr<T> pending) {
        for (int frame = 0; frame < 200 && !pending->done(); ++frame) backend->Poll();
        return pending;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) backend->Poll();
    }

    double now = 1000;
    ScriptedTransport* transport = nullptr;
    std::unique_ptr<ProtocolBackend> backend;
};
