#pragma once

#include <string>

#include "platform/backend/Pending.h"
#include "platform/backend/Reachability.h"

class Backend;

// Says at start whether the hosted backend answers; otherwise a server that does not answer is
// only noticed when an online feature fails.
class StartupProbe {
public:
    // Whether the --backend setting names a hosted server.
    static bool IsHttpBackend(const std::string& setting);

    // Starts the probe of the backend at address.
    StartupProbe(Backend& backend, std::string address);

    // Logs the outcome once it is known; called once a frame, after the backend's poll.
    void Check();

private:
    std::string address;
    PendingPtr<ProbeAnswer> answer;
};
