/*
 * The choice is read once at start, so a later change does not swap the logos; every value but
 * kSustainableGoals gives LogoB.
 */
#include "online/LogoAB.h"

#include "online/RemoteConfigController.h"
#include "platform/engine/Node.h"
#include "shell/RemoteConfig.h"

void LogoAB::Start() {
    if (LogoA == nullptr || LogoB == nullptr) {
        return;
    }
    bool first = RemoteConfigValues(store).LOGO() == RemoteConfigController::kSustainableGoals;
    LogoA->SetActive(first);
    LogoB->SetActive(!first);
}

void LogoAB::RequiredFields(Wiring& wiring) const { wiring.Need("LogoA", LogoA).Need("LogoB", LogoB); }
