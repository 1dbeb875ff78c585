#pragma once

#include <string>

class PreferenceStore;

// The server-side switches and texts as the game reads them: each parameter is the text last
// fetched into the preference store under its local key, or its built-in default on a device that
// never fetched it. Every read asks the store again, so a value fetched during the run takes effect
// at the next read. The fetch itself writes the local keys named here.
class RemoteConfigValues {
public:
    // One parameter: its name on the service, where its text is kept on the device, and the text
    // in force until a fetch stores one.
    struct Parameter {
        const char* remoteKey;
        const char* localKey;
        const char* fallback;
    };

    static constexpr Parameter kSharePush{
        "SharePush", "sharePopupMessage",
        "Download And Play This Game And Make This World Better Place By Planting A Real Tree."};
    static constexpr Parameter kFairyButton{"FairyButton", "fairyButton", "Fruits"};
    static constexpr Parameter kTapAnimationFairy{"TapAnimationFairy", "TAP_ANIMATION_STATUS", "on"};
    static constexpr Parameter kTrustIcon{"TrustIcon", "LOGO", "SustainableGoals"};
    static constexpr Parameter kFreeSpinMessageBody{"FreeSpinMessageBody", "NotificationMessage",
                                                    "Your free spin is waiting, every spin wins"};
    static constexpr Parameter kFreeSpinMessageTitle{"FreeSpinMessageTitle", "NotificationTitle", "Free Spin"};
    static constexpr Parameter kDailySpinAB{"DailySpinAB", "DAILY_SPIN_AB", "DailySpinOff"};
    // Not kept on the device: the fetch hands it to the tree's milestones for the current run only.
    static constexpr const char* kBranchMilestoneRemoteKey = "BranchMilestone";

    // The fairyButton value that prices fairies in fruit; any other prices them in honey crystals.
    static constexpr const char* kFruits = "Fruits";
    // The DAILY_SPIN_AB value, matched with its letter case, that offers the daily free spin.
    static constexpr const char* kDailySpinOn = "DailySpinOn";

    // Without a store every parameter reads its default.
    explicit RemoteConfigValues(const PreferenceStore* store) : store(store) {}

    // The text placed under a shared link; a "?" in it stands for the player's tree count.
    std::string sharePopupMessage() const;
    // "Fruits" prices fairy hiring in fruit; anything else in honey crystals.
    std::string fairyButton() const;
    // "on" shows the tap hint animations; anything else hides them.
    std::string TAP_ANIMATION_STATUS() const;
    // "SustainableGoals" shows the first trust logo; anything else the second.
    std::string LOGO() const;
    // Body and title of the daily local notification.
    std::string NOTIFICATION_MESSAGE() const;
    std::string NOTIFICATION_TITLE() const;
    // The daily free spin's variant.
    std::string DAILY_SPIN_AB() const;
    // The daily free spin is offered: DAILY_SPIN_AB is exactly "DailySpinOn".
    bool AllowFreeSpin() const;

    // The parameter's stored text, or its default when none is stored.
    std::string Read(const Parameter& parameter) const;

private:
    const PreferenceStore* store;
};
