/*
 * Checks how reminders become systemd commands without running any of them. A runner that only
 * records takes the place of the process layer, so the tests compare the exact argument lists that
 * DesktopNotifications hands to it. Ids come from a counter passed in with the runner, which makes
 * unit names predictable. Booking, cancelling, a missing service manager, a refused booking, the
 * escaping of texts and the choice of urgency are each tested on a fresh Provider.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/DesktopNotifications.h"
#include "platform/engine/LogCapture.h"

namespace {

using Command = std::vector<std::string>;

// Answers the service manager's state as told and records every other command.
class RecordingRunner : public CommandRunner {
public:
    std::string managerState = "running";
    // Exit code given to each recorded command; a value other than 0 also brings an error text as
    // output.
    int answer = 0;
    std::vector<Command> commands;

    // The state question stays out of commands, so a test can index the list without allowing for
    // it. Only "running" and "degraded" answer with exit code 0.
    CommandResult Run(const Command& arguments) override {
        if (arguments == Command{"systemctl", "--user", "is-system-running"}) {
            ++stateAsked;
            return {managerState == "running" || managerState == "degraded" ? 0 : 1, managerState + "\n"};
        }
        commands.push_back(arguments);
        return {answer, answer == 0 ? "" : "Failed to start transient timer unit\n"};
    }
    int stateAsked = 0;
};

// The id lambda reaches nextId through this, so a Provider has to stay where it was made. The
// counter is raised before use, so the first id is 42.
struct Provider {
    RecordingRunner runner;
    int nextId = 41;
    DesktopNotifications notifications{runner, [this] { return ++nextId; }};
};

// 2027-01-07 12:55:00 UTC.
constexpr std::int64_t kSeventh = 1799326500;

TEST(DesktopNotificationsTest, AReminderIsATransientTimerWhoseServiceShowsItAndCancelStopsIt) {
    Provider p;
    p.notifications.RegisterChannel({"DailyReward", "Default Channel", "Generic notifications", 3});
    std::int32_t id = p.notifications.Schedule({"Free Spin", "Your free spin is waiting", "DailyReward", kSeventh});
    EXPECT_EQ(id, 42);
    ASSERT_EQ(p.runner.commands.size(), 1u);
    EXPECT_EQ(p.runner.commands[0],
              (Command{"systemd-run", "--user", "--quiet", "--collect", "--unit=quillfern-reminder-42",
                       "--description=Quillfern reminder", "--on-calendar=2027-01-07 12:55:00 UTC",
                       "--timer-property=AccuracySec=1s", "--", "notify-send", "--app-name=Quillfern",
                       "--urgency=normal", "--", "Free Spin", "Your free spin is waiting"}));

    p.notifications.Cancel(id);
    ASSERT_EQ(p.runner.commands.size(), 2u);
    EXPECT_EQ(p.runner.commands[1], (Command{"systemctl", "--user", "stop", "quillfern-reminder-42.timer"}));
    // Booking and cancelling together need one state question, so the answer has to be remembered
    // between calls.
    EXPECT_EQ(p.runner.stateAsked, 1) << "the service manager is asked about once";
}

TEST(DesktopNotificationsTest, AnIdThatWasNeverHandedOutRunsNothing) {
    Provider p;
    // Neither value can come from the counter, whose first id is 42.
    for (std::int32_t id : {0, -5}) {
        p.notifications.Cancel(id);
    }
    EXPECT_TRUE(p.runner.commands.empty());
}

TEST(DesktopNotificationsTest, WithoutAUserServiceManagerItSaysSoOnceAndStillHandsOutIds) {
    Provider p;
    p.runner.managerState = "offline";
    LogCapture log;
    std::int32_t first = p.notifications.Schedule({"Free Spin", "Spin", "DailyReward", kSeventh});
    std::int32_t second = p.notifications.Schedule({"Free Spin", "Spin", "DailyReward", kSeventh + 86400});
    // This id was handed out but nothing was booked under it, so cancelling must not run a command
    // either.
    p.notifications.Cancel(first);
    EXPECT_NE(first, second);
    EXPECT_TRUE(p.runner.commands.empty());
    int said = 0;
    for (const std::string& line : log.lines()) {
        said += line.find("No user service manager runs (offline)") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(said, 1);
}

TEST(DesktopNotificationsTest, ARefusedBookingIsLoggedAndItsIdKept) {
    Provider p;
    // Exit code 1 makes the runner add its "Failed to start" text; the log line is expected to
    // carry both the code and that text.
    p.runner.answer = 1;
    LogCapture log;
    EXPECT_EQ(p.notifications.Schedule({"Free Spin", "Spin", "DailyReward", kSeventh}), 42);
    EXPECT_TRUE(log.Contains("could not be booked with the user service manager (1): Failed to start transient"));
}

TEST(DesktopNotificationsTest, TextsFromOutsideReachTheCommandAsPlainArguments) {
    struct Case {
        const char* name;
        std::string title;
        std::string text;
        std::string shownTitle;
        std::string shownText;
    };
    // systemd expands $ in a unit's command line and reads $$ as a plain dollar, hence the
    // doubling. Only the body is escaped as markup; the title keeps its tags. In the last case 119
    // letters and a two-byte character make 121 bytes, and the title is expected to end at 119
    // rather than in the middle of that character.
    const Case cases[] = {
        {"a title that looks like an option stays after the end of options", "--help", "-x", "--help", "-x"},
        {"control characters become spaces", "Free\nSpin", "a\tb\x1b[31m", "Free Spin", "a b [31m"},
        {"the service manager's variables are not expanded", "$HOME", "${PATH} costs $5", "$$HOME",
         "$${PATH} costs $$5"},
        {"markup in the body is shown as written", "<b>Spin</b>", "<a href=\"x\">win</a> & more",
         "<b>Spin</b>", "&lt;a href=\"x\"&gt;win&lt;/a&gt; &amp; more"},
        {"a long text is cut on a character boundary", std::string(119, 'a') + "\xC3\xA9",
         std::string(500, 'b'), std::string(119, 'a'), std::string(400, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Provider p;
        // No channel is registered here, and the booking is expected to go through all the same.
        p.notifications.Schedule({c.title, c.text, "DailyReward", kSeventh});
        ASSERT_EQ(p.runner.commands.size(), 1u);
        const Command& command = p.runner.commands[0];
        ASSERT_GE(command.size(), 3u);
        // Counted from the end, so that the options in front can change without touching this
        // test.
        EXPECT_EQ(command[command.size() - 3], "--");
        EXPECT_EQ(command[command.size() - 2], c.shownTitle);
        EXPECT_EQ(command.back(), c.shownText);
    }
}

TEST(DesktopNotificationsTest, TheChannelsImportanceIsTheNotificationsUrgency) {
    const std::pair<int, const char*> cases[] = {{2, "--urgency=low"}, {3, "--urgency=normal"}, {4, "--urgency=critical"}};
    for (const auto& [importance, urgency] : cases) {
        SCOPED_TRACE(importance);
        Provider p;
        p.notifications.RegisterChannel({"DailyReward", "Default Channel", "Generic notifications", importance});
        p.notifications.Schedule({"Free Spin", "Spin", "DailyReward", kSeventh});
        ASSERT_EQ(p.runner.commands.size(), 1u);
        // Index 11 is the place of --urgency in the full list that the first test spells out,
        // counting systemd-run as 0.
        EXPECT_EQ(p.runner.commands[0][11], urgency);
    }
}

}  // namespace
