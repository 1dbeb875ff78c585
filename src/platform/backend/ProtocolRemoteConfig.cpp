/*
 * Fetches text parameters and holds them in two stages: an answer fills fetched, Activate moves
 * that set to active, and GetString reads active alone. A fetch asked for without a user waits in
 * a list that the userChanged subscription sends off.
 */
#include "platform/backend/ProtocolRemoteConfig.h"

#include <spdlog/spdlog.h>

ProtocolRemoteConfig::ProtocolRemoteConfig(ProtocolClient& client) : client(client) {
    userWatch = client.userChanged.Subscribe([this] {
        if (!this->client.User()) return;
        std::vector<PendingPtr<void>> due;
        // Emptied before sending, so a fetch queued meanwhile cannot disturb the loop.
        due.swap(waitingForUser);
        for (auto& pending : due) Send(pending);
    });
}

PendingPtr<void> ProtocolRemoteConfig::FetchAll() {
    // Without a network the fetch is refused at once, not queued for the sign-in.
    if (!client.HasConnection()) return client.Refuse<void>(kNoNetworkError);
    auto pending = MakePending<void>();
    if (client.User()) Send(pending);
    else waitingForUser.push_back(pending);
    return pending;
}

void ProtocolRemoteConfig::Send(PendingPtr<void> pending) {
    client.Send({"GET", "/v1/config"}, ProtocolClient::Access::User, [this, pending](const WireResponse& response) {
        nlohmann::json answer;
        std::string error;
        if (!ProtocolAnswer::Read(response, &answer, &error)) {
            pending->Reject(error);
            return;
        }
        auto parameters = answer.find("parameters");
        if (parameters == answer.end() || !parameters->is_object()) {
            pending->Reject(ProtocolAnswer::Malformed("no parameters object"));
            return;
        }
        std::map<std::string, std::string> values;
        for (const auto& [key, value] : parameters->items()) {
            if (value.is_string()) values[key] = value.get<std::string>();
            else spdlog::warn("Remote parameter {} is not a text; ignored", key);
        }
        // Replaces the whole set, including one not yet activated, and precedes Resolve so that a
        // waiter can activate immediately.
        fetched = std::move(values);
        pending->Resolve();
    });
}

bool ProtocolRemoteConfig::Activate() {
    // An empty parameters object still counts as fetched: it activates and clears the old values.
    if (!fetched) return false;
    active = std::move(*fetched);
    fetched.reset();
    return true;
}

std::string ProtocolRemoteConfig::GetString(const std::string& key) const {
    auto found = active.find(key);
    return found == active.end() ? std::string() : found->second;
}
