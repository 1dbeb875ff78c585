#pragma once

#include <optional>
#include <string>
#include <vector>

// One timed step of a scripted session.
struct ScriptStep {
    enum class Action { Tap, Swipe, Wheel, Back, Pause, Resume, Quit, Developer };

    double time = 0.0;     // seconds of play after start
    Action action = Action::Tap;
    std::string argument;  // Tap: a node name or path; Swipe: "left" or "right"; Wheel: signed canvas units; Developer: the command
    int line = 0;          // where it was written, for messages

    bool operator==(const ScriptStep&) const = default;
};

// A plain-text session for demos and tests, one step a line: "<seconds> tap <node name or path>",
// "<seconds> swipe left|right", "<seconds> pause", "<seconds> resume", "<seconds> quit", and
// "<seconds> dev <command>" for the developer commands a scene offers (ScriptCommandHandler).
// Blank lines and lines starting with # are skipped. Steps run in time order, ties as written.
class TapScript {
public:
    // The steps sorted by time; nothing, with *error naming the line, when a line is not understood.
    static std::optional<TapScript> Parse(const std::string& text, std::string* error);
    // Parse, from a file; the error names the file.
    static std::optional<TapScript> Load(const std::string& path, std::string* error);

    // Takes out the steps due at or before playTime, in order.
    std::vector<ScriptStep> TakeDue(double playTime);
    bool finished() const { return next >= steps.size(); }
    const std::vector<ScriptStep>& allSteps() const { return steps; }

private:
    std::vector<ScriptStep> steps;
    std::size_t next = 0;
};
