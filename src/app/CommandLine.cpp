/*
 * Turns the program's arguments into checked options, or into an exit code when the program should
 * stop. CLI11 fills the options and prints the help; the window size and the numbers with limits
 * of their own are first taken as text and read by the helpers here, which accept a value only
 * when the whole text fits. The checks run after the parse, one by one, and the first that fails
 * prints its message and ends the reading, so the caller gets either a complete set of options or
 * nothing.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "platform/ads/HouseAdNetwork.h"
#include "platform/sdl/SdlVideo.h"

namespace {

// Window sizes the game accepts, in pixels: from the smallest the window can be made to this.
constexpr int kLargestSide = 8192;

// The names Log::SetLevel takes.
constexpr std::array<std::string_view, 8> kLogLevels = {"trace", "debug", "info", "warning", "warn",
                                                       "error", "critical", "off"};
// The picture format the screenshot is written in.
constexpr std::string_view kScreenshotExtension = ".png";

// Builds "trace, debug, info, warning, error, critical or off" for the help and the refusal.
// "warn" is left out as a second spelling of "warning", though the check in Parse still takes it.
// The " or " hangs on the name "off", so that entry has to stay last in the array.
std::string LogLevelList() {
    std::string list;
    for (std::string_view name : kLogLevels) {
        if (name != "warn") {
            list += (list.empty() ? "" : name == "off" ? " or " : ", ") + std::string(name);
        }
    }
    return list;
}

bool EndsWithScreenshotExtension(const std::string& path) {
    std::string lower = std::filesystem::path(path).extension().string();
    // Lower case lets "shot.PNG" pass. The lambda takes an unsigned char because std::tolower is
    // undefined for the negative values a plain char can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == kScreenshotExtension;
}

// Reads "540x960" by splitting at the first small x: 540 before it, 960 after it. width and height
// may already be overwritten when it returns false, so a caller must not use them then.
bool ReadSize(const std::string& text, int& width, int& height) {
    std::size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [afterWidth, widthProblem] = std::from_chars(begin, begin + cross, width);
    auto [afterHeight, heightProblem] = std::from_chars(begin + cross + 1, end, height);
    // Each number has to end exactly where its part ends. In "540x960x2" the height stops at the
    // second x, short of the end, and the size is refused; in "x960" the width has no digits and
    // from_chars reports an error.
    return widthProblem == std::errc() && heightProblem == std::errc() && afterWidth == begin + cross &&
           afterHeight == end && width >= SdlVideo::kSmallestWidth && width <= kLargestSide &&
           height >= SdlVideo::kSmallestHeight && height <= kLargestSide;
}

// The whole text is one finite number.
bool ReadNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [after, problem] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", which the last test turns away; "5s" fails because
    // the reading stops before the s.
    return problem == std::errc() && after == end && std::isfinite(value);
}

}  // namespace

std::optional<CommandLine> CommandLine::Parse(int argc, char** argv, int* exitCode) {
    CommandLine options;
    // These stay text through the parse so that a bad value gets the messages below instead of
    // CLI11's. An empty text counts as not given and leaves the field at its default.
    std::string size;
    std::string adSeconds;
    std::string adFill;
    std::string clockOffset;
    CLI::App app{"quillfern: the idle tree game in which playing plants real trees"};
    app.add_option("--data-dir", options.dataDir, "Folder of the saved game and settings (default: the user's data folder)");
    app.add_option("--size", size,
                   "Window size in pixels, WxH, from " + std::to_string(SdlVideo::kSmallestWidth) + "x" +
                       std::to_string(SdlVideo::kSmallestHeight) + " (default 540x960)");
    app.add_flag("--headless", options.headless, "No display and no sound: SDL's dummy video driver and the software renderer draw the frames");
    app.add_option("--screenshot", options.screenshot, "Write a PNG (FILE.png) of the frame at --seconds of play, then quit");
    app.add_option("--seconds", options.seconds, "Seconds of play before the screenshot, or before quitting without one");
    app.add_option("--script", options.script, "A plain-text list of timed taps by node name");
    app.add_option("--backend", options.backend, "embedded, off, or the http(s) address of a quillfern-server");
    // The desktop entry runs `--link %u`, and %u is dropped when the game is started from the menu:
    // a --link without its value starts the game without a link.
    app.add_option("--link", options.link, "A link that opened the game (a referral link); a second start on the same data folder hands it to the running game")
        ->expected(0, 1);
    app.add_option("--assets", options.assets, "The assets folder (default: share/quillfern/assets of the install, else the source tree of the build)");
    app.add_option("--font", options.font, "Font file for body text (default: DejaVu Sans through fontconfig); titles, buttons and counters keep the display face");
    app.add_option("--bold-font", options.boldFont, "Font file for bold body text (default: DejaVu Sans Bold)");
    app.add_option("--log-level", options.logLevel, LogLevelList() + " (default info)");
    app.add_option("--ad-seconds", adSeconds, "Seconds a rewarded video of the house ad network plays before it pays (default 5)")
        ->type_name("N");
    app.add_option("--ad-fill", adFill, "The share of asks for a rewarded video that find one, from 0 to 1 (default 1)")
        ->type_name("F");
    app.add_option("--clock-offset", clockOffset,
                   "Runs the game's wall clock this many seconds ahead of the system's (behind when negative), "
                   "as if that much time had passed since the last save (default 0)")
        ->type_name("SECONDS");
    app.add_option("--seed", options.seed, "Seeds the game's random draws, so that a scripted run repeats exactly")
        ->type_name("N");
    try {
        // CLI11 also throws for --help, so the catch serves both cases: exit prints the help or
        // the problem, and its code is 0 only for the help. Its various error codes are folded
        // into 1.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& problem) {
        *exitCode = app.exit(problem) == 0 ? 0 : 1;
        return std::nullopt;
    }
    // Returning nullopt from the lambda lets each check print, set the exit code and leave Parse
    // in a single return statement.
    auto refuse = [exitCode](const std::string& message) {
        std::cerr << "quillfern: " << message << "\n";
        *exitCode = 1;
        return std::nullopt;
    };
    if (!size.empty() && !ReadSize(size, options.width, options.height)) {
        return refuse("--size takes WxH from " + std::to_string(SdlVideo::kSmallestWidth) + "x" +
                      std::to_string(SdlVideo::kSmallestHeight) + " to " + std::to_string(kLargestSide) + "x" +
                      std::to_string(kLargestSide) + " pixels, such as 540x960; got \"" + size + "\"");
    }
    // The comparison is exact, so "Info" is refused.
    if (std::find(kLogLevels.begin(), kLogLevels.end(), options.logLevel) == kLogLevels.end()) {
        return refuse("--log-level takes " + LogLevelList() + "; got \"" + options.logLevel + "\"");
    }
    // ReadNumber comes first in the chain because the range tests look at the value it stores;
    // when it fails they are not reached. The checks for the fill and the clock offset are built
    // the same way.
    if (!adSeconds.empty() && (!ReadNumber(adSeconds, options.adSeconds) || options.adSeconds <= 0.0 ||
                               options.adSeconds > HouseAdNetwork::kLongestClipSeconds)) {
        return refuse("--ad-seconds takes a number of seconds above 0 and at most " +
                      std::to_string(static_cast<int>(HouseAdNetwork::kLongestClipSeconds)) + "; got \"" + adSeconds +
                      "\"");
    }
    if (!adFill.empty() && (!ReadNumber(adFill, options.adFill) || options.adFill < 0.0 || options.adFill > 1.0)) {
        return refuse("--ad-fill takes a share from 0 (never a video) to 1 (always one); got \"" + adFill + "\"");
    }
    // The limit holds for the absolute value, since a negative offset is allowed: "-3600" puts the
    // game's clock an hour behind.
    if (!clockOffset.empty() && (!ReadNumber(clockOffset, options.clockOffset) ||
                                 std::abs(options.clockOffset) > kLargestClockOffset)) {
        return refuse("--clock-offset takes a number of seconds, at most " +
                      std::to_string(static_cast<long long>(kLargestClockOffset)) + " either way; got \"" +
                      clockOffset + "\"");
    }
    if (!options.screenshot.empty() && !EndsWithScreenshotExtension(options.screenshot)) {
        return refuse("--screenshot writes a PNG picture: give a file name ending in " +
                      std::string(kScreenshotExtension) + "; got \"" + options.screenshot + "\"");
    }
    // Asking whether the option was given keeps the field's own default out of this check; that
    // default may be negative, which is refused only when typed.
    if (app.count("--seconds") > 0 && (!std::isfinite(options.seconds) || options.seconds < 0.0)) {
        return refuse("--seconds takes a number of seconds that is not negative");
    }
    // A negative value typed by the user was refused just above, so one found here is the default
    // and means that --seconds was not given. Without a screenshot that is allowed.
    if (!options.screenshot.empty() && options.seconds < 0.0) {
        return refuse("--screenshot needs --seconds: the seconds of play before the picture is taken");
    }
    return options;
}
