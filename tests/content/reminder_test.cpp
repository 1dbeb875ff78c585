/*
 * Checks that a reminder booked with the device is kept under its local day of the month, so that
 * a later call for the same day can cancel it. The tests book and cancel with times in seconds,
 * then read the recorded notifications and the stored id. The store outlives a restart, which is
 * how a reminder of one run is cancelled in the next. The last test swaps in a backend that keeps
 * the push listeners, so that it can call them itself and look at the log and the popup.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "online/LocalNotificationController.h"
#include "online/PushMessaging.h"
#include "platform/backend/PushMessaging.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Text.h"
#include "shell/RemoteConfig.h"
#include "world/DailyFreeSpin.h"
#include "world/SpinWheelScreenController.h"

namespace {

// 2027-01-05 12:55:00 UTC, and the same time of day a month later.
constexpr std::int64_t kJanuaryFifth = 1799153700;
// January has 31 days, so this lands on the same day number again.
constexpr std::int64_t kFebruaryFifth = kJanuaryFifth + 31 * 86400;
constexpr std::int64_t kHour = 3600;

// The playing scene with the reminders' service and the device's recorded notifications.
struct ReminderSession {
    GameHarness game;

    ReminderSession() {
        game.store.SetInt("OnBoardingScreen", 1);
        game.StartGame();
    }
    LocalNotificationController& reminders() { return LocalNotificationController::Instance(); }
    // Day 5 is read from "NotificationId5"; 0 stands for a day with no id kept.
    int StoredId(int day) { return game.store.GetInt("NotificationId" + std::to_string(day), 0); }
};

TEST(ReminderTest, TheChannelIsRegisteredWhenTheGameStarts) {
    ReminderSession s;
    ASSERT_EQ(s.game.notifications.channels.size(), 1u);
    const NotificationChannel& channel = s.game.notifications.channels[0];
    EXPECT_EQ(channel.id, "DailyReward");
    EXPECT_EQ(channel.name, "Default Channel");
    EXPECT_EQ(channel.description, "Generic notifications");
    EXPECT_EQ(channel.importance, 3);
}

TEST(ReminderTest, AReminderIsKeptUnderTheLocalDayOfItsFireTimeAndCancelledOnAnyMomentOfThatDay) {
    struct Case {
        const char* name;
        int utcOffset;
        std::int64_t fireTime;
        int day;
        std::int64_t cancelAt;
    };
    // The third case fires at 22:55 UTC on the 5th, which two hours east is 00:55 on the 6th, and
    // is cancelled at 02:55 local time that same day. The fourth fires at 00:55 UTC on the 5th,
    // which five hours west is 19:55 on the 4th, and is cancelled at 11:55 local time on the 4th.
    const Case cases[] = {
        {"12:55 on the 5th, cancelled that morning", 0, kJanuaryFifth, 5, kJanuaryFifth - 12 * kHour},
        {"12:55 on the 5th, cancelled just before midnight", 0, kJanuaryFifth, 5, kJanuaryFifth + 11 * kHour},
        {"late evening in UTC is the next day two hours east", 2 * 3600, kJanuaryFifth + 10 * kHour, 6,
         kJanuaryFifth + 12 * kHour},
        {"early morning in UTC is the day before five hours west", -5 * 3600, kJanuaryFifth - 12 * kHour, 4,
         kJanuaryFifth - 20 * kHour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderSession s;
        s.game.clock.SetUtcOffset(c.utcOffset);
        s.reminders().ScheduleAndroidNotification(c.fireTime);
        ASSERT_EQ(s.game.notifications.scheduled.size(), 1u);
        // Copies the pair, since the cancel below removes the entry from the recorded list.
        auto [id, reminder] = *s.game.notifications.scheduled.begin();
        EXPECT_EQ(reminder.fireTime, c.fireTime);
        EXPECT_EQ(reminder.channel, "DailyReward");
        EXPECT_EQ(s.StoredId(c.day), id);

        s.reminders().CancelAndroidNotification(c.cancelAt);
        EXPECT_EQ(s.game.notifications.cancelled, std::vector<std::int32_t>{id});
        EXPECT_TRUE(s.game.notifications.scheduled.empty());
    }
}

TEST(ReminderTest, TheDailyFreeSpinBooksAndTheSpinWheelCancelsThroughTheReminders) {
    ReminderSession s;
    DailyFreeSpin& daily = DailyFreeSpin::Instance();
    // Calling an empty std::function throws, so the hook is checked before it is used.
    ASSERT_TRUE(daily.scheduleReminder);
    daily.scheduleReminder(kJanuaryFifth);
    ASSERT_EQ(s.game.notifications.scheduled.size(), 1u);
    std::int32_t id = s.game.notifications.scheduled.begin()->first;
    SpinWheelScreenController& wheel = SpinWheelScreenController::Instance();
    ASSERT_TRUE(wheel.cancelReminder);
    wheel.cancelReminder(kJanuaryFifth + kHour);
    EXPECT_EQ(s.game.notifications.cancelled, std::vector<std::int32_t>{id});
}

TEST(ReminderTest, TwoRemindersOnTheSameDayOfTwoMonthsKeepTheSecondsId) {
    ReminderSession s;
    s.reminders().ScheduleAndroidNotification(kJanuaryFifth);
    s.reminders().ScheduleAndroidNotification(kFebruaryFifth);
    ASSERT_EQ(s.game.notifications.scheduled.size(), 2u);
    // Takes the entry that sorts first as January's booking and the last as February's, which
    // relies on later bookings getting later keys.
    std::int32_t first = s.game.notifications.scheduled.begin()->first;
    std::int32_t second = s.game.notifications.scheduled.rbegin()->first;
    // The key holds the day without the month, so both bookings write "NotificationId5" and the
    // later one wins.
    EXPECT_EQ(s.StoredId(5), second);

    s.game.Restart();  // the ids outlive the run, as the booked reminders do
    s.game.StartGame();
    s.reminders().CancelAndroidNotification(kFebruaryFifth - 6 * kHour);
    EXPECT_EQ(s.game.notifications.cancelled, std::vector<std::int32_t>{second});
    EXPECT_EQ(s.game.notifications.scheduled.count(first), 1u) << "the January reminder is still booked";
}

TEST(ReminderTest, CancellingADayWithoutAReminderCancelsNothing) {
    ReminderSession s;
    s.reminders().ScheduleAndroidNotification(kJanuaryFifth);
    s.reminders().CancelAndroidNotification(kJanuaryFifth + 86400);
    // With no id stored, the default 0 is passed on to the device, where it matches no booked
    // reminder.
    EXPECT_EQ(s.game.notifications.cancelled, std::vector<std::int32_t>{0}) << "no id is kept for the 6th";
    EXPECT_EQ(s.game.notifications.scheduled.size(), 1u);
}

TEST(ReminderTest, TheTextsAreTheRemoteConfigurationsAtTheMomentOfScheduling) {
    ReminderSession s;
    s.reminders().ScheduleAndroidNotification(kJanuaryFifth);
    // The first reminder is already booked with the default texts, so this change must reach the
    // second one alone.
    s.game.store.SetString(RemoteConfigValues::kFreeSpinMessageTitle.localKey, "Spin Time");
    s.game.store.SetString(RemoteConfigValues::kFreeSpinMessageBody.localKey, "The wheel is ready");
    s.reminders().ScheduleAndroidNotification(kFebruaryFifth);
    ASSERT_EQ(s.game.notifications.scheduled.size(), 2u);
    const LocalNotification& before = s.game.notifications.scheduled.begin()->second;
    const LocalNotification& after = s.game.notifications.scheduled.rbegin()->second;
    EXPECT_EQ(before.title, "Free Spin");
    EXPECT_EQ(before.text, "Your free spin is waiting, every spin wins");
    EXPECT_EQ(after.title, "Spin Time");
    EXPECT_EQ(after.text, "The wheel is ready");
}

// A push service that delivers what the test hands it.
class HandedPush : public PushService {
public:
    std::vector<std::function<void(const std::string&)>> tokenListeners;
    std::vector<std::function<void(const PushMessage&)>> messageListeners;

    BackendSubscription OnTokenReceived(std::function<void(const std::string& token)> listener) override {
        tokenListeners.push_back(std::move(listener));
        return {};
    }
    BackendSubscription OnMessageReceived(std::function<void(const PushMessage& message)> listener) override {
        messageListeners.push_back(std::move(listener));
        return {};
    }
};

class PushingBackend : public FakeBackend {
public:
    HandedPush push;
    PushService& Push() override { return push; }
};

TEST(ReminderTest, APushMessageIsLoggedByItsSenderAndShownWithoutItsMarkup) {
    ReminderSession s;
    PushingBackend backend;
    LogCapture log;
    PushMessaging& messaging = PushMessaging::Instance();
    // Set before the messaging is enabled, so that its listeners are added to this service, where
    // the test can reach them.
    messaging.backend = &backend;
    messaging.EnableMesseging();
    ASSERT_EQ(backend.push.messageListeners.size(), 1u);
    ASSERT_EQ(backend.push.tokenListeners.size(), 1u);

    backend.push.tokenListeners[0]("device-token-secret");
    // The line break in the sender comes out as a space, which keeps the message on one log line.
    // The popup joins title and body with ": " after dropping the bold tags.
    backend.push.messageListeners[0]({"m1", "Operator\nfake line", "Winter <b>Fair</b>", "Double fruit today", 0});
    EXPECT_TRUE(log.Contains("Received a new message from: Operator fake line"));
    EXPECT_FALSE(log.Contains("device-token-secret")) << "the token stays out of the log";
    EXPECT_TRUE(s.game.Shows("WarningPopup"));
    EXPECT_EQ(s.game.TextOf("WarningPopup/Warning").text, "Winter Fair: Double fruit today");
}

}  // namespace
