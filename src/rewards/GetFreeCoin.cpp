/*
 * Gives out free crystals through a claim that reopens on a new calendar day and through rewarded
 * videos up to a limit. Start and each return from the background run CheckTime, whose task asks
 * the time service for the moment and passes it to ApplyTime, which reopens the daily claim and
 * resets the video count. Claims are stamped from the wired clock and pay through Grant. The state
 * is the FreeCoinData in the DataManager's database.
 */
#include "rewards/GetFreeCoin.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>

#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "online/AdController.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/WeakRef.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kRewardSound = "Rewarded";
constexpr const char* kAdPlacement = "GetFreeHoneyCrystal";
constexpr double kSecondsPerDay = 86400.0;
// The last second of the year 9999: a later answer is no clock.
constexpr double kLatestMoment = 253402300799.0;

// Unix seconds as the time service writes them: a decimal number, blanks around it allowed.
std::optional<double> ParseUnixSeconds(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    double seconds = 0.0;
    auto [stop, error] = std::from_chars(begin, end, seconds, std::chars_format::fixed);
    // The number must fill the whole text, so "1700000000x" is refused. from_chars also reads
    // "inf" and "nan", which is why the value is checked for being finite.
    if (error != std::errc() || stop != end || !std::isfinite(seconds) || seconds < 0.0 ||
        seconds > kLatestMoment) {
        return std::nullopt;
    }
    return seconds;
}

// The local calendar date of a moment, in the clock's zone at that moment.
std::chrono::year_month_day LocalDate(double unixTime, const Clock& clock) {
    // The offset is added before the days are counted: moment 86000 in a zone one hour ahead is
    // 89600, which is already 2 January 1970. Rounding down instead of toward zero keeps moments
    // before 1970 on the right day.
    double local = std::floor(unixTime) + clock.UtcOffsetSeconds(unixTime);
    auto days = std::chrono::sys_days{std::chrono::days{static_cast<long long>(std::floor(local / kSecondsPerDay))}};
    return std::chrono::year_month_day{days};
}

// The local date a stored time stamp names (its first ten letters, YYYY-MM-DD).
std::optional<std::chrono::year_month_day> StampDate(const std::string& stamp) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // The length is checked first, because the separators and the reads below index into these ten
    // letters.
    if (stamp.size() < 10 || stamp[4] != '-' || stamp[7] != '-') {
        return std::nullopt;
    }
    auto read = [&stamp](std::size_t at, std::size_t count, auto& out) {
        auto [stop, error] = std::from_chars(stamp.data() + at, stamp.data() + at + count, out);
        // All the digits must be used: a month of "1x" stops after one letter and is refused.
        return error == std::errc() && stop == stamp.data() + at + count;
    };
    if (!read(0, 4, year) || !read(5, 2, month) || !read(8, 2, day)) {
        return std::nullopt;
    }
    std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    // Numbers that fit the pattern can still name no day, such as 30 February.
    return date.ok() ? std::optional(date) : std::nullopt;
}

// A clock that stands at the time service's moment, so that durations are measured to it.
class MomentClock : public Clock {
public:
    // The zone is kept by reference, so it has to outlive this clock.
    MomentClock(double unixTime, const Clock& zone) : moment(unixTime), zone(zone) {}
    double UnixTime() const override { return moment; }
    int UtcOffsetSeconds(double unixTime) const override { return zone.UtcOffsetSeconds(unixTime); }

private:
    double moment;
    const Clock& zone;
};

}  // namespace

void GetFreeCoin::Start() { CheckTime(); }

void GetFreeCoin::OnApplicationPause(bool paused) {
    if (!paused) {
        CheckTime();
    }
}

void GetFreeCoin::CheckTime() {
    // Without a time service nothing is reopened and the stored state stays as it is.
    if (backend == nullptr || clock == nullptr) {
        return;
    }
    // The answer of an older check would be older than the moment asked for now.
    check.Stop();
    check = StartTask(TimeCheck());
}

Task GetFreeCoin::TimeCheck() {
    // Remembered before the wait to notice a claim made during it. If the answer tells 23:59:59
    // and the claim was stamped at 00:00:01, the dates differ, and the fresh claim would otherwise
    // reopen at once.
    std::string claimedAt = freeCoinData().lastTimeGetFree;
    auto request = backend->Time().GetTime();
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn("Failed to get the time from the time service: {0}; the free crystals stay as they are",
                        request->error());
        co_return;
    }
    std::optional<double> seconds = ParseUnixSeconds(request->value());
    if (!seconds) {
        Log::Get().warn("The time service answered \"{0}\", which is not a number of seconds; the free crystals "
                        "stay as they are",
                        request->value());
        co_return;
    }
    currentTime = *seconds;
    // A claim made while the answer was on its way is newer than the moment it tells.
    ApplyTime(*seconds, freeCoinData().lastTimeGetFree != claimedAt);
}

void GetFreeCoin::ApplyTime(double unixTime, bool claimedMeanwhile) {
    FreeCoinData& data = freeCoinData();
    // A claim made meanwhile skips only the daily part; the video cooldown below is still looked
    // at.
    if (!data.free && !claimedMeanwhile) {
        std::optional<std::chrono::year_month_day> claimed = StampDate(data.lastTimeGetFree);
        if (!claimed) {
            Log::Get().warn("The last free claim's time stamp \"{0}\" is unreadable; the free claim reopens",
                            data.lastTimeGetFree);
        }
        // The whole date decides: the same day and month of another year is another day.
        if (!claimed || *claimed != LocalDate(unixTime, *clock)) {
            data.free = true;
        }
    }
    int limit = config->freeCash.watchAdLimited;
    // The count is reset only from the limit, not with a new day. With a cooldown of 3600 s, 3599
    // s since the last counted video change nothing and 3600 s set the count back to 0.
    if (data.watchAds >= limit) {
        MomentClock moment(unixTime, *clock);
        if (GameUtilities::DateTime::Offline(data.lastTimeWatchAd, moment) >= config->freeCash.cooldownPerAds) {
            data.watchAds = 0;
        }
    }
}

void GetFreeCoin::GetFreeCash() {
    FreeCoinData& data = freeCoinData();
    // Asked here because a button in its disabled look still takes presses.
    if (!data.free) {
        return;
    }
    // Closed and stamped before the grant, so a second call finds the claim already taken.
    data.free = false;
    data.lastTimeGetFree = GameUtilities::DateTime::Now(*clock);
    Grant();
}

void GetFreeCoin::WatchAdsFreeCash() {
    // The sponsor screen and the video can outlast this component, so the callbacks hold it weakly
    // and pay nothing once it is gone.
    WeakRef<GetFreeCoin> self(this);
    GameManager::Instance().ShowSponserScreen([self] {
        // One video pays at most once, whatever the network reports after.
        auto paid = std::make_shared<bool>(false);
        // The mark sits behind a shared pointer, so copies of this callback see the same one.
        AdController::Instance().ShowRewardVideoAd([self, paid] {
            if (GetFreeCoin* offer = self.Get(); offer != nullptr && !*paid) {
                *paid = true;
                offer->PayVideoClaim();
            }
        });
    });
}

void GetFreeCoin::PayVideoClaim() {
    FreeCoinData& data = freeCoinData();
    int limit = config->freeCash.watchAdLimited;
    // Checked when the video pays and not when it starts, as other videos may have filled the
    // count by then.
    if (data.watchAds >= limit) {
        Log::Get().info("A video was watched at the limit of {0} claims; nothing is granted", limit);
        return;
    }
    data.watchAds += 1;
    // Only the claim that reaches the limit is stamped, so the cooldown runs from that one. The
    // count rises by one from below the limit and so cannot skip this value.
    if (data.watchAds == limit) {
        data.lastTimeWatchAd = GameUtilities::DateTime::Now(*clock);
    }
    Grant();
    Tracking::Instance().Ads_Impress("reward", kAdPlacement);
}

void GetFreeCoin::Grant() {
    int bonus = config->freeCash.diamondBonus;
    GameManager::Instance().SetDiamond(bonus);
    Notification::Instance().Warning("Received " + std::to_string(bonus) + " Honey Crystals");
    SoundManager::Instance().Play(kRewardSound);
}

FreeCoinData& GetFreeCoin::freeCoinData() const { return DataManager::Instance().database.freeCashData; }

int GetFreeCoin::videoClaimsLeft() const {
    // A stored count above the configured limit, say 6 with a limit of 5, gives 0 and not -1.
    return std::max(0, config->freeCash.watchAdLimited - freeCoinData().watchAds);
}

// Measured by the wired clock for display. Reaching 0 here resets nothing: the videos return when
// ApplyTime sees the cooldown over by the service's time. With 3600 s of cooldown and 1000 s gone
// it gives 2600.
int GetFreeCoin::secondsUntilVideos() const {
    if (videoClaimsLeft() > 0) {
        return 0;
    }
    int since = GameUtilities::DateTime::Offline(freeCoinData().lastTimeWatchAd, *clock);
    return std::max(0, config->freeCash.cooldownPerAds - since);
}

// The backend is not demanded, since CheckTime simply returns without one.
void GetFreeCoin::RequiredFields(Wiring& wiring) const { wiring.Need("config", config).Need("clock", clock); }
