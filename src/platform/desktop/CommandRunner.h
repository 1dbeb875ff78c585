#pragma once

#include <string>
#include <vector>

// What a finished command left: its exit status and what it wrote to standard output and error.
struct CommandResult {
    // The status the shell would report: 127 for a program that could not be started, 124 for
    // one stopped at the time limit.
    static constexpr int kNotStarted = 127;
    static constexpr int kTimedOut = 124;

    int exitCode = kNotStarted;
    std::string output;
};

// Runs a program with an argument vector, never through a shell, and waits for it.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // arguments[0] is the program, looked up in PATH.
    virtual CommandResult Run(const std::vector<std::string>& arguments) = 0;
};

// Runs real processes: standard input empty, output and error read back, stopped after
// timeLimitSeconds so that a stuck service cannot hold the game's frame for long.
class ProcessRunner : public CommandRunner {
public:
    explicit ProcessRunner(double timeLimitSeconds = 5.0) : timeLimitSeconds(timeLimitSeconds) {}
    CommandResult Run(const std::vector<std::string>& arguments) override;

private:
    double timeLimitSeconds;
};
