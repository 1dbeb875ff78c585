/*
 * Registers the reminder channel, then books and cancels single reminders through the device's
 * notification service. Booking stores the returned id under a key made from the local day of the
 * month, and cancelling rebuilds that key from the time it is given. Without a service, all three
 * do nothing.
 */
#include "online/LocalNotificationController.h"

#include <ctime>

#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/system/LocalNotifications.h"
#include "shell/RemoteConfig.h"

void LocalNotificationController::Awake() { kept = KeepFirstInstance(); }

void LocalNotificationController::Start() {
    if (kept) {
        CreateAndroidNotificationChannel();
    }
}

void LocalNotificationController::CreateAndroidNotificationChannel() {
    if (!HasService()) {
        return;
    }
    notifications->RegisterChannel(
        {kChannelId, kChannelName, kChannelDescription, NotificationChannel::kImportanceDefault});
}

void LocalNotificationController::ScheduleAndroidNotification(std::int64_t scheduleTime) {
    if (!HasService()) {
        return;
    }
    RemoteConfigValues texts(store);
    LocalNotification reminder{texts.NOTIFICATION_TITLE(), texts.NOTIFICATION_MESSAGE(), kChannelId, scheduleTime};
    std::int32_t id = notifications->Schedule(reminder);
    if (store != nullptr) {
        // The key holds no month, so reminders for 5 March and 5 April share one entry and the
        // later booking replaces the id.
        store->SetInt(IdKey(scheduleTime), id);
    }
}

void LocalNotificationController::CancelAndroidNotification(std::int64_t scheduleTime) {
    if (!HasService()) {
        return;
    }
    int id = store != nullptr ? store->GetInt(IdKey(scheduleTime), 0) : 0;
    notifications->Cancel(id);
}

std::string LocalNotificationController::IdKey(std::int64_t unixTime) const {
    int offset = clock != nullptr ? clock->UtcOffsetSeconds(static_cast<double>(unixTime)) : 0;
    // With the offset added first, the UTC breakdown yields the local day. 23:30 UTC on the 4th
    // with an offset of 3600 becomes 00:30 on the 5th, so the key ends in 5.
    std::time_t local = static_cast<std::time_t>(unixTime + offset);
    std::tm day{};
    gmtime_r(&local, &day);
    return kIdKeyPrefix + std::to_string(day.tm_mday);
}

bool LocalNotificationController::HasService() {
    if (notifications == nullptr && !missingLogged) {
        missingLogged = true;
        Log::Get().info("This device offers no local notifications: reminders are not booked");
    }
    return notifications != nullptr;
}

void LocalNotificationController::RequiredFields(Wiring& wiring) const {
    wiring.Need("store", store).Need("clock", clock);
}
