#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendTransport.h"

// A transport whose server is a function of the test. Requests are answered during the next
// Poll, with the server's state at that moment; every request is kept for inspection.
class ScriptedTransport : public BackendTransport {
public:
    std::function<WireResponse(const WireRequest&)> server;
    std::vector<WireRequest> sent;
    bool connected = true;

    void Send(WireRequest request, Completion done) override {
        sent.push_back(request);
        inbox.push_back({std::move(request), std::move(done)});
    }
    void Poll() override {
        std::vector<Entry> due;
        due.swap(inbox);
        for (auto& entry : due) entry.done(server ? server(entry.request) : Answer(404, {}));
    }
    bool HasConnection() const override { return connected; }

    // The targets of the requests sent so far, in order.
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : sent) targets.push_back(request.method + " " + request.target);
        return targets;
    }

    static WireResponse Answer(int status, const nlohmann::json& body) {
        WireResponse response;
        response.status = status;
        response.headers["content-type"] = "application/json";
        response.body = body.dump();
        return response;
    }
    static WireResponse Error(int status, const std::string& code) {
        return Answer(status, {{"error", {{"code", code}, {"message", "refused by the test"}}}});
    }
    static nlohmann::json Session(const std::string& uid, const std::string& idToken, int expiresIn = 3600) {
        return {{"uid", uid},           {"idToken", idToken},   {"refreshToken", "refresh-" + uid},
                {"expiresIn", expiresIn}, {"displayName", ""}, {"anonymous", true}};
    }

private:
    struct Entry {
        WireRequest request;
        Completion done;
    };
    std::vector<Entry> inbox;
};
