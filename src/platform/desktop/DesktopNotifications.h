#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop/CommandRunner.h"
#include "platform/system/LocalNotifications.h"

// Local notifications on a Linux desktop: each one is a transient timer of the session's user
// service manager (systemd-run --user --on-calendar) whose service shows it through the desktop's
// notification service (notify-send), so that it appears at its time while the game is closed.
// Cancelling stops the timer. Where no user service manager runs, that is logged once and ids are
// still handed out, so that the game's bookkeeping goes on; nothing is shown then.
class DesktopNotifications : public LocalNotifications {
public:
    // The timer of notification id is this followed by the id, then ".timer".
    static constexpr const char* kUnitPrefix = "quillfern-reminder-";
    static constexpr const char* kAppName = "Quillfern";
    // Longer texts are cut: a notification shows a few lines, and a command line has its limits.
    static constexpr std::size_t kMaxTitle = 120;
    static constexpr std::size_t kMaxText = 400;

    // newId hands out the id of each booking; by default a random positive number, so that ids of
    // earlier runs, still booked with the service manager, are not reused.
    explicit DesktopNotifications(CommandRunner& runner, std::function<std::int32_t()> newId = {});

    void RegisterChannel(const NotificationChannel& channel) override;
    std::int32_t Schedule(const LocalNotification& notification) override;
    void Cancel(std::int32_t id) override;

    // A moment as the service manager's calendar reads it, in UTC: "2026-12-07 12:55:00 UTC".
    static std::string CalendarTime(std::int64_t unixTime);
    // Outside text as an argument: no control characters, cut at limit bytes, "$" doubled against variable expansion.
    static std::string CommandText(std::string_view text, std::size_t limit);
    // The same for a body, whose markup the notification service reads: "&", "<" and ">" as entities.
    static std::string BodyText(std::string_view text, std::size_t limit);

private:
    // Asked of the service manager once, on first need.
    bool HasUserManager();
    std::string Urgency(const std::string& channel) const;

    CommandRunner& runner;
    std::function<std::int32_t()> newId;
    std::optional<bool> userManager;
    std::map<std::string, NotificationChannel> channels;
};
