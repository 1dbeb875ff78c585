/*
 * Keeps channels and bookings in memory, each found by its id.
 */
#include "platform/fake/RecordingLocalNotifications.h"

void RecordingLocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    for (NotificationChannel& known : channels) {
        // A known id is overwritten in place, so ids stay unique and keep their order.
        if (known.id == channel.id) {
            known = channel;
            return;
        }
    }
    channels.push_back(channel);
}

std::int32_t RecordingLocalNotifications::Schedule(const LocalNotification& notification) {
    // Ids only count up, so a cancelled one is not handed out again.
    scheduled[++lastId] = notification;
    return lastId;
}

void RecordingLocalNotifications::Cancel(std::int32_t id) {
    cancelled.push_back(id);
    scheduled.erase(id);
}
