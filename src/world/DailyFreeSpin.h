#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Clock;
class PreferenceStore;
class SpinWheelScreenController;

// The free spin at midday, once the tree has three branches: a player in the game before noon
// gets it at noon, one who comes later gets it on arrival, at most once per calendar day; a game
// left open checks again each local midnight. Its first check also schedules the series of
// reminders. Switched by the remote configuration.
class DailyFreeSpin : public Singleton<DailyFreeSpin> {
public:
    static constexpr const char* kNotificationSetKey = "NotificationSet";
    // The local date ("2026-12-24") of the last free spin granted, so that a day grants one.
    static constexpr const char* kGrantedDayKey = "DailyFreeSpinDay";
    // The tree needs more branches than this.
    static constexpr int kFromBranches = 2;
    static constexpr int kMiddaySeconds = 12 * 3600;
    // The reminders fall on these days after the first check, at 12:55 local time.
    static constexpr std::array<int, 6> kReminderDays{0, 3, 9, 18, 30, 45};
    static constexpr int kReminderSeconds = 12 * 3600 + 55 * 60;

    // Wired by the scene builder.
    PreferenceStore* store = nullptr;
    // The game's clock: local time decides the day and its midday.
    const Clock* clock = nullptr;
    SpinWheelScreenController* spinScreen = nullptr;
    // Schedules one free-spin reminder at a Unix time; optional.
    std::function<void(std::int64_t unixTime)> scheduleReminder;

    // Starts the midday task and, on the first check ever, schedules the reminders.
    void CheckDailySpinReward();
    // Grants one free spin and opens the wheel.
    void GiveReward();
    // Follows the hub's branch count: the check is due at start with more than kFromBranches
    // branches, and when a branch takes the tree past that number.
    void BranchCountChanged(int count);

    // The reminder series has been scheduled.
    bool isNotificationSet() const;
    // Seconds from now to 12:00:00 local time today; not above 0 from noon on.
    double SecondsUntilMidday() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // Runs for the whole session: the day's grant, then the same at each local midnight.
    Task CheckForReward();
    // The Unix time of the next local midnight, always later than now.
    double NextMidnight() const;
    // Grants the day's spin unless today has had one.
    void GrantToday();
    void ScheduleReminders();
    std::string Today() const;

    TaskHandle midday;
    int knownBranches = 0;
};
