/*
 * Books, shows and cancels reminders by running systemd-run, notify-send and systemctl commands,
 * so the service manager holds the bookings and this class keeps no list of them. Schedule draws
 * an id, checks for a manager and turns the notification into one argument vector; Cancel rebuilds
 * the unit name from the id alone. Channels must be registered before Schedule for their
 * importance to count. Failed commands are logged and not passed on to the caller.
 */
#include "platform/desktop/DesktopNotifications.h"

#include <array>
#include <ctime>
#include <limits>
#include <random>
#include <vector>

#include "platform/engine/Log.h"

namespace {

// The states in which the user service manager takes new units.
constexpr std::array<std::string_view, 4> kManagerUp{"running", "degraded", "starting", "initializing"};

// The generator is seeded once per process. Starting the range at 1 keeps ids positive, which
// Cancel relies on.
std::int32_t RandomId() {
    static std::mt19937 draws{std::random_device{}()};
    std::uniform_int_distribution<std::int32_t> ids(1, std::numeric_limits<std::int32_t>::max());
    return ids(draws);
}

// Without a line break, find gives npos and the whole output is taken. HasUserManager compares
// this result, so "running\n" has to come back as "running".
std::string FirstLine(const std::string& output) {
    std::string line = output.substr(0, output.find('\n'));
    return line.empty() ? "no output" : line;
}

// Has to match the --unit name given in Schedule, to which systemd-run adds ".timer": id 42
// becomes "quillfern-reminder-42.timer".
std::string TimerUnit(std::int32_t id) { return DesktopNotifications::kUnitPrefix + std::to_string(id) + ".timer"; }

// Cuts at limit bytes without splitting a UTF-8 character.
void CutAt(std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return;
    }
    std::size_t end = limit;
    // Here text[end] is the first byte to go. If it is a continuation byte (10xxxxxx), the cut
    // lies inside a character, so it moves back to that character's first byte. With limit 2, the
    // three bytes of "aé" are cut to "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) {
        --end;
    }
    text.resize(end);
}

}  // namespace

// An empty newId selects RandomId. The runner is held by reference and must outlive this object.
DesktopNotifications::DesktopNotifications(CommandRunner& runner, std::function<std::int32_t()> newId)
    : runner(runner), newId(newId ? std::move(newId) : RandomId) {}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) { channels[channel.id] = channel; }

std::int32_t DesktopNotifications::Schedule(const LocalNotification& notification) {
    // Drawn before the manager is checked, so the caller gets an id on each path.
    std::int32_t id = newId();
    if (!HasUserManager()) {
        return id;
    }
    // No shell is involved, so spaces and quotes need no escaping. The first "--" ends the options
    // of systemd-run and the second those of notify-send, so a title that starts with a dash is
    // not read as an option.
    std::vector<std::string> command{"systemd-run",
                                     "--user",
                                     "--quiet",
                                     "--collect",
                                     "--unit=" + std::string(kUnitPrefix) + std::to_string(id),
                                     "--description=" + std::string(kAppName) + " reminder",
                                     "--on-calendar=" + CalendarTime(notification.fireTime),
                                     "--timer-property=AccuracySec=1s",
                                     "--",
                                     "notify-send",
                                     "--app-name=" + std::string(kAppName),
                                     "--urgency=" + Urgency(notification.channel),
                                     "--",
                                     CommandText(notification.title, kMaxTitle),
                                     BodyText(notification.text, kMaxText)};
    CommandResult result = runner.Run(command);
    if (result.exitCode != 0) {
        Log::Get().warn("The reminder at {0} could not be booked with the user service manager ({1}): {2}",
                        CalendarTime(notification.fireTime), result.exitCode, FirstLine(result.output));
    }
    return id;
}

void DesktopNotifications::Cancel(std::int32_t id) {
    // Ids are positive; anything else was never booked here.
    if (id <= 0 || !HasUserManager()) {
        return;
    }
    CommandResult result = runner.Run({"systemctl", "--user", "stop", TimerUnit(id)});
    // A timer that has already fired can be gone by now, so failure is only a debug message.
    if (result.exitCode != 0) {
        Log::Get().debug("The reminder {0} was not booked any more: {1}", id, FirstLine(result.output));
    }
}

// An empty userManager means not asked yet; the answer then holds for the life of this object. The
// printed state decides, not the exit code, because "degraded" comes with a failing code although
// the manager still takes units.
bool DesktopNotifications::HasUserManager() {
    if (!userManager) {
        CommandResult result = runner.Run({"systemctl", "--user", "is-system-running"});
        std::string state = FirstLine(result.output);
        userManager = false;
        for (std::string_view up : kManagerUp) {
            userManager = *userManager || state == up;
        }
        if (!*userManager) {
            Log::Get().warn("No user service manager runs ({0}): reminders are not shown while the game is closed",
                            state);
        }
    }
    return *userManager;
}

// An unknown channel counts as default importance and so gives "normal".
std::string DesktopNotifications::Urgency(const std::string& channel) const {
    auto known = channels.find(channel);
    int importance = known == channels.end() ? NotificationChannel::kImportanceDefault : known->second.importance;
    if (importance < NotificationChannel::kImportanceDefault) {
        return "low";
    }
    return importance > NotificationChannel::kImportanceDefault ? "critical" : "normal";
}

std::string DesktopNotifications::CalendarTime(std::int64_t unixTime) {
    std::time_t moment = static_cast<std::time_t>(unixTime);
    std::tm utc{};
    gmtime_r(&moment, &utc);
    char text[32];
    // The explicit UTC suffix keeps the timer independent of the device's time zone; 0 gives
    // "1970-01-01 00:00:00 UTC".
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

std::string DesktopNotifications::CommandText(std::string_view text, std::size_t limit) {
    std::string clean;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Line breaks and tabs become spaces. Bytes from 0x80 up pass unchanged, which keeps UTF-8
        // characters whole.
        clean += byte < 0x20u || byte == 0x7Fu ? ' ' : c;
    }
    // Cutting before doubling means that no "$$" pair is split, but the result can exceed the
    // limit: 120 dollar signs become 240 bytes.
    CutAt(clean, limit);
    std::string doubled;
    for (char c : clean) {
        doubled += c == '$' ? std::string("$$") : std::string(1, c);
    }
    return doubled;
}

std::string DesktopNotifications::BodyText(std::string_view text, std::size_t limit) {
    std::string escaped;
    // Entities are added after the cut, so none is cut in half: "a<b $5" becomes "a<b $$5" and
    // then "a&lt;b $$5".
    for (char c : CommandText(text, limit)) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}
