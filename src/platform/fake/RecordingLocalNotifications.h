#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/system/LocalNotifications.h"

// Local notifications for tests: keeps what is booked, hands out ids from 1 up and records every
// cancel asked for, booked or not.
class RecordingLocalNotifications : public LocalNotifications {
public:
    std::vector<NotificationChannel> channels;
    // The notifications still booked, by id.
    std::map<std::int32_t, LocalNotification> scheduled;
    std::vector<std::int32_t> cancelled;

    void RegisterChannel(const NotificationChannel& channel) override;
    std::int32_t Schedule(const LocalNotification& notification) override;
    void Cancel(std::int32_t id) override;

private:
    std::int32_t lastId = 0;
};
