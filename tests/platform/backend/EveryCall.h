#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

// Every request a game can make of a backend, started by name, so that rules that hold for all
// of them (completion on a later frame, the off backend's error) are checked over the whole list.
// Run in order on one signed-in device, every call completes.
struct BackendCall {
    // Whether the request has completed, and its error.
    struct Outcome {
        bool done = false;
        std::string error;
    };
    using Watch = std::function<Outcome()>;

    std::string name;
    std::function<Watch(Backend&)> start;
};

template <class T>
BackendCall::Watch WatchPending(PendingPtr<T> pending) {
    return [pending] { return BackendCall::Outcome{pending->done(), pending->error()}; };
}

inline std::vector<BackendCall> EveryBackendCall() {
    auto keep = [](const nlohmann::json& current) { return std::optional<nlohmann::json>(current); };
    return {
        {"CheckDependencies", [](Backend& b) { return WatchPending(b.CheckDependencies()); }},
        {"SignInAnonymously", [](Backend& b) { return WatchPending(b.Auth().SignInAnonymously()); }},
        {"SignInWithCredential", [](Backend& b) { return WatchPending(b.Auth().SignInWithCredential({"games", "x"})); }},
        {"UpdateDisplayName", [](Backend& b) { return WatchPending(b.Auth().UpdateDisplayName("Fern")); }},
        {"CreateAccount", [](Backend& b) { return WatchPending(b.GameAccounts().CreateAccount("fern_1", "password1")); }},
        {"SignInLocalPlayer", [](Backend& b) { return WatchPending(b.GameAccounts().SignInLocalPlayer("fern_1", "password1")); }},
        {"ExchangeAuthCode", [](Backend& b) { return WatchPending(b.GameAccounts().ExchangeAuthCode("code")); }},
        {"Get", [](Backend& b) { return WatchPending(b.Database().Get("Trees/treecount")); }},
        {"Set", [](Backend& b) { return WatchPending(b.Database().Set("users/u/name", "Fern")); }},
        {"UpdateChildren", [](Backend& b) { return WatchPending(b.Database().UpdateChildren("users/u", {{"name", "Fern"}})); }},
        {"Remove", [](Backend& b) { return WatchPending(b.Database().Remove("users/u")); }},
        {"RunTransaction", [keep](Backend& b) { return WatchPending(b.Database().RunTransaction("users/u/Boost", keep)); }},
        {"Increment", [](Backend& b) { return WatchPending(b.Database().Increment("Trees/treecount", 1)); }},
        {"QueryLimitToLast", [](Backend& b) { return WatchPending(b.Database().QueryLimitToLast("users", "totaltrees", 5)); }},
        {"QueryCountFrom", [](Backend& b) { return WatchPending(b.Database().QueryCountFrom("users", "totaltrees", 1.5, "u")); }},
        {"FetchAll", [](Backend& b) { return WatchPending(b.Config().FetchAll()); }},
        {"BuildShortLink", [](Backend& b) { return WatchPending(b.Links().BuildShortLink({b.Links().GamePageUrl() + "?u", "t", "d", ""})); }},
        {"GetTime", [](Backend& b) { return WatchPending(b.Time().GetTime()); }},
        {"Probe", [](Backend& b) { return WatchPending(b.Network().Probe(Reachability::kProbeTimeoutSeconds)); }},
        // Last: it ends the sign-in the calls above may need.
        {"DeleteUser", [](Backend& b) { return WatchPending(b.Auth().DeleteUser()); }},
    };
}
