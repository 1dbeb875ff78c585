/*
 * Fetches the server's time page and resolves with its text, leaving the parsing to the caller.
 */
#include "platform/backend/ProtocolTimeService.h"

ProtocolTimeService::ProtocolTimeService(ProtocolClient& client) : client(client) {}

PendingPtr<std::string> ProtocolTimeService::GetTime() {
    auto pending = MakePending<std::string>();
    client.Send({"GET", "/index.php?index=get_time"}, ProtocolClient::Access::Anyone, [pending](const WireResponse& response) {
        std::string failure = ProtocolAnswer::Failure(response);
        if (!failure.empty()) {
            pending->Reject(failure);
            return;
        }
        // Only the end is trimmed: "12:30\r\n" becomes "12:30". A body of nothing but spaces and
        // line breaks resolves as an empty text.
        std::string text = response.body;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        pending->Resolve(std::move(text));
    });
    return pending;
}
