#pragma once

#include <cstdint>
#include <string>

// A group of notifications the player can tell apart in the device's settings.
struct NotificationChannel {
    // On the platform's scale: none 0, low 2, default 3, high 4.
    static constexpr int kImportanceDefault = 3;

    std::string id;
    std::string name;
    std::string description;
    int importance = kImportanceDefault;
};

// One notification to show at a moment, whether the game runs then or not; it does not repeat.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string channel;
    // Seconds since 1970-01-01 UTC.
    std::int64_t fireTime = 0;
};

// The device's service for notifications booked ahead. Its answers are not examined by the game:
// a notification it refuses is simply not shown.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    // Registering a channel again is harmless: the device keeps one channel per id.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Books the notification and returns the device's id for it.
    virtual std::int32_t Schedule(const LocalNotification& notification) = 0;
    // Cancels a booked notification; an id that is not booked cancels nothing.
    virtual void Cancel(std::int32_t id) = 0;
};
