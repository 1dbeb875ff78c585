#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Singleton.h"

class Clock;
class LocalNotifications;
class PreferenceStore;

// Reminders of the daily free spin that the device shows at their time even while the game is
// closed. It registers their channel when it starts, books single reminders with the texts the
// remote configuration holds at that moment, and remembers each one's device id by the day of the
// month it fires on, local time, so that today's can be cancelled.
class LocalNotificationController : public Singleton<LocalNotificationController> {
public:
    static constexpr const char* kChannelId = "DailyReward";
    static constexpr const char* kChannelName = "Default Channel";
    static constexpr const char* kChannelDescription = "Generic notifications";
    // Followed by the day of the month, 1 to 31, it keys the id of that day's reminder.
    static constexpr const char* kIdKeyPrefix = "NotificationId";

    // Wired by the scene builder; without notifications nothing is booked, which is logged once.
    LocalNotifications* notifications = nullptr;
    PreferenceStore* store = nullptr;
    const Clock* clock = nullptr;

    void Awake() override;
    void Start() override;

    void CreateAndroidNotificationChannel();
    // Books a reminder at scheduleTime (Unix seconds) and keeps its id under that day's key.
    void ScheduleAndroidNotification(std::int64_t scheduleTime);
    // Cancels the reminder kept under the day of scheduleTime; with none kept, id 0 is asked.
    void CancelAndroidNotification(std::int64_t scheduleTime);

    // The key of the reminder that fires on the local day of the month of that moment.
    std::string IdKey(std::int64_t unixTime) const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // True when a device service is there; says once that there is none.
    bool HasService();

    bool kept = false;
    bool missingLogged = false;
};
