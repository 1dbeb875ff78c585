/*
 * Answers each setting from the preference store through Read, or with the parameter's own
 * fallback when no store is set. Nothing is cached here, so each call asks the store again.
 */
#include "shell/RemoteConfig.h"

#include "platform/store/PreferenceStore.h"

std::string RemoteConfigValues::Read(const Parameter& parameter) const {
    if (store == nullptr) {
        return parameter.fallback;
    }
    return store->GetString(parameter.localKey, parameter.fallback);
}

std::string RemoteConfigValues::sharePopupMessage() const { return Read(kSharePush); }

std::string RemoteConfigValues::fairyButton() const { return Read(kFairyButton); }

std::string RemoteConfigValues::TAP_ANIMATION_STATUS() const { return Read(kTapAnimationFairy); }

std::string RemoteConfigValues::LOGO() const { return Read(kTrustIcon); }

std::string RemoteConfigValues::NOTIFICATION_MESSAGE() const { return Read(kFreeSpinMessageBody); }

std::string RemoteConfigValues::NOTIFICATION_TITLE() const { return Read(kFreeSpinMessageTitle); }

std::string RemoteConfigValues::DAILY_SPIN_AB() const { return Read(kDailySpinAB); }

// Only text equal to kDailySpinOn allows the spin; any other stored value means no. Without a
// store, the parameter's fallback decides.
bool RemoteConfigValues::AllowFreeSpin() const { return DAILY_SPIN_AB() == kDailySpinOn; }
