#include "world/TapAnimationChecker.h"

#include "hub/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/engine/Wiring.h"
#include "shell/RemoteConfig.h"

namespace {

constexpr const char* kOn = "on";

}  // namespace

void TapAnimationChecker::Awake() { SetShown(animation, SwitchedOn()); }

void TapAnimationChecker::OnEnable() { TapOn(); }

void TapAnimationChecker::TapOn() { SetShown(animation, SwitchedOn()); }

bool TapAnimationChecker::SwitchedOn() const {
    // Without the hub (a view tried on its own) the switch reads its default.
    const GameManager* hub = GameManager::TryInstance();
    return RemoteConfigValues(hub != nullptr ? hub->store : nullptr).TAP_ANIMATION_STATUS() == kOn;
}

void TapAnimationChecker::RequiredFields(Wiring& wiring) const { wiring.Need("animation", animation); }
