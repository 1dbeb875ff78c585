#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include <CLI/CLI.hpp>

namespace {

// Window sizes the game accepts, in pixels.
constexpr int kSmallestSide = 90;
constexpr int kLargestSide = 8192;

bool ReadSize(const std::string& text, int& width, int& height) {
    std::size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [afterWidth, widthProblem] = std::from_chars(begin, begin + cross, width);
    auto [afterHeight, heightProblem] = std::from_chars(begin + cross + 1, end, height);
    return widthProblem == std::errc() && heightProblem == std::errc() && afterWidth == begin + cross &&
           afterHeight == end && width >= kSmallestSide && width <= kLargestSide && height >= kSmallestSide &&
           height <= kLargestSide;
}

}  // namespace

std::optional<CommandLine> CommandLine::Parse(int argc, char** argv, int* exitCode) {
    CommandLine options;
    std::string size;
    CLI::App app{"quillfern: the idle tree game in which playing plants real trees"};
    app.add_option("--data-dir", options.dataDir, "Folder of the saved game and settings (default: the user's data folder)");
    app.add_option("--size", size, "Window size in pixels, WxH (default 540x960)");
    app.add_flag("--headless", options.headless, "No display and no sound: SDL's dummy video driver and the software renderer draw the frames");
    app.add_option("--screenshot", options.screenshot, "Write a PNG of the frame at --seconds of play, then quit");
    app.add_option("--seconds", options.seconds, "Seconds of play before the screenshot, or before quitting without one");
    app.add_option("--script", options.script, "A plain-text list of timed taps by node name");
    app.add_option("--backend", options.backend, "embedded, off, or the http(s) address of a quillfern-server");
    app.add_option("--link", options.link, "A link that opened the game (a referral link)");
    app.add_option("--assets", options.assets, "The assets folder (default: found beside the program)");
    app.add_option("--font", options.font, "Font file for text (default: DejaVu Sans through fontconfig)");
    app.add_option("--bold-font", options.boldFont, "Font file for bold text (default: DejaVu Sans Bold)");
    app.add_option("--log-level", options.logLevel, "trace, debug, info, warning, error, critical or off");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& problem) {
        *exitCode = app.exit(problem) == 0 ? 0 : 1;
        return std::nullopt;
    }
    auto refuse = [exitCode](const std::string& message) {
        std::cerr << "quillfern: " << message << "\n";
        *exitCode = 1;
        return std::nullopt;
    };
    if (!size.empty() && !ReadSize(size, options.width, options.height)) {
        return refuse("--size takes WxH with each side from " + std::to_string(kSmallestSide) + " to " +
                      std::to_string(kLargestSide) + " pixels, such as 540x960; got \"" + size + "\"");
    }
    if (app.count("--seconds") > 0 && (!std::isfinite(options.seconds) || options.seconds < 0.0)) {
        return refuse("--seconds takes a number of seconds that is not negative");
    }
    if (!options.screenshot.empty() && options.seconds < 0.0) {
        return refuse("--screenshot needs --seconds: the seconds of play before the picture is taken");
    }
    return options;
}
