/*
 * Turns the text of a scripted session into steps sorted by time, then hands them out as play time
 * advances. Load reads a file and passes its text to Parse, which trims the lines, skips blank
 * ones and comments, and gives the rest to ReadStep. The first line that ReadStep rejects ends the
 * parse, so a caller gets a whole script or none. TakeDue then walks the sorted steps with the
 * cursor `next`, which is why the sort in Parse must come before it.
 */
#include "platform/sdl/TapScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/engine/FileText.h"
namespace {

// Dropping '\r' as well lets text with CRLF line ends parse, since getline leaves that character
// on the line.
std::string Trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Splits off the first word of text; rest gets what follows it, trimmed.
std::string FirstWord(const std::string& text, std::string& rest) {
    std::size_t gap = text.find_first_of(" \t");
    if (gap == std::string::npos) {
        rest.clear();
        return text;
    }
    // rest is assigned before the first word is copied out, so it must not be the same string as
    // text. "3 tap Play" gives "3" and leaves "tap Play".
    rest = Trim(text.substr(gap));
    return text.substr(0, gap);
}

// The whole word must be the number: "1.5s" stops at the 's' and is refused. from_chars also reads
// "inf" and "nan", so the finite check is needed; a NaN time would break the ordering that the
// sort relies on.
std::optional<double> Seconds(const std::string& word) {
    double value = 0.0;
    auto [end, problem] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (problem != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < 0.0) {
        return std::nullopt;
    }
    return value;
}

// Expects a trimmed line that is not empty. The argument is everything after the command, inner
// spaces included, so "2 tap Big Button" names the node "Big Button". problem is set on the paths
// that return nothing.
std::optional<ScriptStep> ReadStep(const std::string& line, int number, std::string& problem) {
    std::string rest;
    std::string timeWord = FirstWord(line, rest);
    std::optional<double> time = Seconds(timeWord);
    if (!time) {
        problem = "\"" + timeWord + "\" is not a number of seconds";
        return std::nullopt;
    }
    std::string argument;
    std::string command = FirstWord(rest, argument);
    // The step starts out as a Tap, so the tap branch returns it as it is and the other commands
    // replace the action.
    ScriptStep step{*time, ScriptStep::Action::Tap, argument, number};
    if (command == "tap") {
        if (argument.empty()) {
            problem = "tap needs a node name";
            return std::nullopt;
        }
        return step;
    }
    if (command == "dev") {
        if (argument.empty()) {
            problem = "dev needs a command";
            return std::nullopt;
        }
        step.action = ScriptStep::Action::Developer;
        return step;
    }
    if (command == "wheel") {
        // The number is parsed just to check it; the step carries the argument as text.
        double units = 0.0;
        auto [end, bad] = std::from_chars(argument.data(), argument.data() + argument.size(), units);
        if (argument.empty() || bad != std::errc() || end != argument.data() + argument.size() || !std::isfinite(units)) {
            problem = "wheel takes a signed number of canvas units";
            return std::nullopt;
        }
        step.action = ScriptStep::Action::Wheel;
        return step;
    }
    if (command == "swipe") {
        if (argument != "left" && argument != "right") {
            problem = "swipe takes left or right";
            return std::nullopt;
        }
        step.action = ScriptStep::Action::Swipe;
        return step;
    }
    // Commands that take no argument; another one of this kind needs just its enum value and a row
    // here.
    static const std::pair<const char*, ScriptStep::Action> kBare[] = {
        {"pause", ScriptStep::Action::Pause}, {"resume", ScriptStep::Action::Resume}, {"quit", ScriptStep::Action::Quit},
        {"back", ScriptStep::Action::Back}};
    for (const auto& [name, action] : kBare) {
        if (command == name) {
            if (!argument.empty()) {
                problem = command + " takes nothing after it";
                return std::nullopt;
            }
            step.action = action;
            return step;
        }
    }
    // The command is empty when the line holds a time alone, such as "5".
    problem = command.empty() ? "a time needs a command after it" : "unknown command \"" + command + "\"";
    return std::nullopt;
}

}  // namespace

std::optional<TapScript> TapScript::Parse(const std::string& text, std::string* error) {
    TapScript script;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the line in the text.
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string problem;
        std::optional<ScriptStep> step = ReadStep(line, number, problem);
        if (!step) {
            if (error != nullptr) {
                *error = "line " + std::to_string(number) + ": " + problem;
            }
            return std::nullopt;
        }
        script.steps.push_back(std::move(*step));
    }
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.time < b.time; });
    return script;
}

std::optional<TapScript> TapScript::Load(const std::string& path, std::string* error) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        if (error != nullptr) {
            *error = "cannot read " + path;
        }
        return std::nullopt;
    }
    std::optional<TapScript> script = Parse(*text, error);
    if (!script && error != nullptr) {
        *error = path + ": " + *error;
    }
    return script;
}

// Steps are copied out and `next` moves forward past them, so no step is handed out twice. With
// times 1, 2 and 5, a call at 2 gives the first two and a call at 4 gives none. One large jump in
// time returns all the steps it passed.
std::vector<ScriptStep> TapScript::TakeDue(double playTime) {
    std::vector<ScriptStep> due;
    while (next < steps.size() && steps[next].time <= playTime) {
        due.push_back(steps[next++]);
    }
    return due;
}
