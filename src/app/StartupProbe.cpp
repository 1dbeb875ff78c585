/*
 * Asks a hosted backend once whether it answers: the constructor starts the request, and Check
 * looks for its outcome frame by frame without waiting.
 */
#include "app/StartupProbe.h"

#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"

bool StartupProbe::IsHttpBackend(const std::string& setting) {
    return setting.rfind("http://", 0) == 0 || setting.rfind("https://", 0) == 0;
}

StartupProbe::StartupProbe(Backend& backend, std::string address)
    : address(std::move(address)), answer(backend.Network().Probe(Reachability::kProbeTimeoutSeconds)) {}

void StartupProbe::Check() {
    if (!answer || !answer->done()) {
        return;
    }
    if (answer->ok()) {
        Log::Get().info("The backend at {0} answers", address);
    } else {
        Log::Get().warn("The backend at {0} does not answer ({1}); online features wait until it does", address,
                        answer->error());
    }
    // Dropping the answer makes the null test above end later calls, so the outcome is logged
    // once.
    answer.reset();
}
