#pragma once

#include "platform/backend/ProtocolClient.h"
#include "platform/backend/TimeService.h"

// The time page of the server.
class ProtocolTimeService : public TimeService {
public:
    explicit ProtocolTimeService(ProtocolClient& client);

    PendingPtr<std::string> GetTime() override;

private:
    ProtocolClient& client;
};
