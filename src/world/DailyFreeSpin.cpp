#include "world/DailyFreeSpin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "shell/RemoteConfig.h"
#include "world/SpinWheelScreenController.h"

namespace {

constexpr double kDaySeconds = 86400.0;

// Local seconds count from 1970-01-01 00:00 local time, so that a whole day is kDaySeconds.
double LocalSeconds(const Clock& clock, double unixTime) { return unixTime + clock.UtcOffsetSeconds(unixTime); }

long long LocalDay(const Clock& clock, double unixTime) {
    return static_cast<long long>(std::floor(LocalSeconds(clock, unixTime) / kDaySeconds));
}

// The Unix time at which the local clock shows localSeconds; the offset is taken at that moment,
// so a moment across a daylight-saving change is still right.
double UnixAtLocal(const Clock& clock, double localSeconds) {
    double guess = localSeconds - clock.UtcOffsetSeconds(localSeconds);
    return localSeconds - clock.UtcOffsetSeconds(guess);
}

// The calendar date of a day number, counted from 1970-01-01.
void CivilFromDays(long long day, int& year, unsigned& month, unsigned& dayOfMonth) {
    day += 719468;
    long long era = (day >= 0 ? day : day - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(day - era * 146097);
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned shifted = (5 * dayOfYear + 2) / 153;
    dayOfMonth = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = static_cast<int>(static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

void DailyFreeSpin::BranchCountChanged(int count) {
    bool crossed = count > kFromBranches && knownBranches <= kFromBranches;
    knownBranches = count;
    if (crossed) {
        CheckDailySpinReward();
    }
}

void DailyFreeSpin::CheckDailySpinReward() {
    if (!RemoteConfigValues(store).AllowFreeSpin() || clock == nullptr) {
        return;
    }
    if (!midday.IsRunning()) {
        midday = StartTask(CheckForReward());
    }
    if (!isNotificationSet()) {
        if (store != nullptr) {
            store->SetInt(kNotificationSetKey, 1);
        }
        ScheduleReminders();
    }
}

void DailyFreeSpin::ScheduleReminders() {
    double now = clock->UnixTime();
    long long today = LocalDay(*clock, now);
    for (int days : kReminderDays) {
        double moment = UnixAtLocal(*clock, static_cast<double>(today + days) * kDaySeconds + kReminderSeconds);
        if (moment <= now) {
            moment = UnixAtLocal(*clock, static_cast<double>(today + days + 1) * kDaySeconds + kReminderSeconds);
        }
        if (scheduleReminder) {
            scheduleReminder(static_cast<std::int64_t>(std::llround(moment)));
        } else {
            Log::Get().warn("No reminder service takes the free-spin reminder of day {0}", days);
        }
    }
}

Task DailyFreeSpin::CheckForReward() {
    for (;;) {
        double untilMidday = SecondsUntilMidday();
        if (untilMidday > 0.0) {
            double noon = clock->UnixTime() + untilMidday;
            co_await WaitUntilMoment(*clock, noon);
            GrantToday();
        } else if (isNotificationSet()) {
            GrantToday();
        }
        // A session left open past midnight checks the new day as a start on that day would.
        double midnight = NextMidnight();
        co_await WaitUntilMoment(*clock, midnight);
    }
}

double DailyFreeSpin::NextMidnight() const {
    double now = clock->UnixTime();
    double midnight = UnixAtLocal(*clock, static_cast<double>(LocalDay(*clock, now) + 1) * kDaySeconds);
    // Never now or earlier, whatever a change of the clock's offset says: the wait would not wait.
    return std::max(midnight, now + 1.0);
}

void DailyFreeSpin::GrantToday() {
    std::string today = Today();
    if (store != nullptr && store->GetString(kGrantedDayKey) == today) {
        Log::Get().info("Today's free spin was granted already");
        return;
    }
    if (store == nullptr || !store->SetString(kGrantedDayKey, today)) {
        Log::Get().error("The day of the free spin could not be kept; it may be granted again today");
    }
    GiveReward();
}

void DailyFreeSpin::GiveReward() {
    if (spinScreen == nullptr) {
        return;
    }
    spinScreen->SetSpinCounter(spinScreen->spinCounter() + 1);
    spinScreen->InitializeSpinbuttontext();
    spinScreen->OpenScreen();
}

bool DailyFreeSpin::isNotificationSet() const {
    return store != nullptr && store->GetInt(kNotificationSetKey, 0) == 1;
}

double DailyFreeSpin::SecondsUntilMidday() const {
    double now = clock->UnixTime();
    double noon = UnixAtLocal(*clock, static_cast<double>(LocalDay(*clock, now)) * kDaySeconds + kMiddaySeconds);
    return noon - now;
}

std::string DailyFreeSpin::Today() const {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(LocalDay(*clock, clock->UnixTime()), year, month, day);
    // Room for any year an int holds, though only four digits are ever written.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}

void DailyFreeSpin::RequiredFields(Wiring& wiring) const {
    wiring.Need("store", store).Need("clock", clock).Need("spinScreen", spinScreen);
}
