/*
 * Wires one transport and one ProtocolClient to the services and drives them from a single Poll,
 * which the caller has to repeat, since deferred failures are delivered only there.
 */
#include "platform/backend/ProtocolBackend.h"

// Reads this->transport, since the parameter of the same name is already moved from when client is
// built.
ProtocolBackend::ProtocolBackend(std::unique_ptr<BackendTransport> transport, BackendOptions options)
    : transport(std::move(transport)),
      client(*this->transport, std::move(options)),
      auth(client),
      gameAccounts(client),
      database(client),
      config(client),
      links(client),
      push(client),
      time(client),
      network(client),
      analytics(client) {}

void ProtocolBackend::Poll() {
    auth.Poll();  // greets new listeners with the state they subscribed in
    client.Poll();
    links.Poll();
    push.Poll();
    analytics.Poll();
}

// Access::Anyone lets the check run without a sign-in.
PendingPtr<std::string> ProtocolBackend::CheckDependencies() {
    return client.Call<std::string>({"GET", "/v1/health"}, ProtocolClient::Access::Anyone,
                                    [](const nlohmann::json& answer, std::string* status, std::string* error) {
                                        if (ProtocolAnswer::String(answer, "status", status)) return true;
                                        *error = ProtocolAnswer::Malformed("no status");
                                        return false;
                                    });
}
