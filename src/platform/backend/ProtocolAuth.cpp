/*
 * Signs accounts in, renames and deletes them, while the session itself lives in the
 * ProtocolClient. Both sign-ins go through SignIn, which hands the answer to AdoptSession; a
 * changed uid raises userChanged there, and the constructor's subscription passes it on as
 * stateChanged. Poll has to be called regularly, because a listener that subscribes between two
 * changes hears the present state only from it.
 */
#include "platform/backend/ProtocolAuth.h"

ProtocolAuth::ProtocolAuth(ProtocolClient& client) : client(client) {
    relay = client.userChanged.Subscribe([this] {
        stateChanged.TakeNewcomers();  // they hear the state now, no greeting needed
        stateChanged.Raise();
    });
}

std::optional<BackendUser> ProtocolAuth::CurrentUser() const {
    return client.User();
}

BackendSubscription ProtocolAuth::OnStateChanged(std::function<void()> listener) {
    return stateChanged.Subscribe(std::move(listener));
}

void ProtocolAuth::Poll() {
    for (auto id : stateChanged.TakeNewcomers()) stateChanged.RaiseOne(id);
}

// Access::Anyone, because there need be no user yet. AdoptSession runs inside the read step, so
// state listeners hear of a new uid before the returned result resolves.
PendingPtr<BackendUser> ProtocolAuth::SignIn(WireRequest request) {
    return client.Call<BackendUser>(std::move(request), ProtocolClient::Access::Anyone,
                                    [this](const nlohmann::json& answer, BackendUser* user, std::string* error) {
                                        if (!client.AdoptSession(answer, error)) return false;
                                        *user = *client.User();
                                        return true;
                                    });
}

PendingPtr<BackendUser> ProtocolAuth::SignInAnonymously() {
    return SignIn(ProtocolAnswer::Json("POST", "/v1/auth/anonymous", nlohmann::json::object()));
}

PendingPtr<BackendUser> ProtocolAuth::SignInWithCredential(const Credential& credential) {
    return SignIn(ProtocolAnswer::Json("POST", "/v1/auth/credential",
                                       {{"provider", credential.provider}, {"credential", credential.token}}));
}

// The name recorded is the one in the answer, not the argument. A rename raises no state change,
// since SetDisplayName leaves userChanged alone.
PendingPtr<void> ProtocolAuth::UpdateDisplayName(const std::string& displayName) {
    auto request = ProtocolAnswer::Json("POST", "/v1/auth/profile", {{"displayName", displayName}});
    auto pending = MakePending<void>();
    client.Send(std::move(request), ProtocolClient::Access::User, [this, pending](const WireResponse& response) {
        nlohmann::json answer;
        std::string error;
        std::string uid;
        std::string name;
        if (!ProtocolAnswer::Read(response, &answer, &error)) {
            pending->Reject(error);
            return;
        }
        if (!ProtocolAnswer::String(answer, "uid", &uid) || !ProtocolAnswer::String(answer, "displayName", &name)) {
            pending->Reject(ProtocolAnswer::Malformed("the profile answer lacks uid or displayName"));
            return;
        }
        // The answer may belong to an account that was replaced while the request travelled.
        if (client.User() && client.User()->uid == uid) client.SetDisplayName(name);
        pending->Resolve();
    });
    return pending;
}

PendingPtr<void> ProtocolAuth::DeleteUser() {
    // Guards the uid read below; Send would test for a user only after that.
    if (!client.User()) return client.Refuse<void>("not signed in");
    std::string uid = client.User()->uid;
    auto pending = MakePending<void>();
    client.Send({"DELETE", "/v1/auth/me"}, ProtocolClient::Access::User, [this, pending, uid](const WireResponse& response) {
        // Failure rather than Read, so a 2xx answer without a body counts as deleted.
        std::string failure = ProtocolAnswer::Failure(response);
        if (!failure.empty()) {
            pending->Reject(failure);
            return;
        }
        // An account that signed in while the request travelled has another uid and stays signed
        // in.
        if (client.User() && client.User()->uid == uid) client.SignOut();
        pending->Resolve();
    });
    return pending;
}
