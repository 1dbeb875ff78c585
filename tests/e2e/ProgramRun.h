#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// One run of a program to its end, its output kept: what a whole-program test starts.
struct ProgramRun {
    int exitCode = -1;
    std::string output;

    // Runs program with the arguments, standard output and error together in the output.
    static ProgramRun Start(const std::string& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& logFile);
};

// A program left running while the test does something else: a game that a second start talks to.
class RunningProgram {
public:
    // Starts program with the arguments, standard output and error going to logFile.
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& logFile);
    // Kills the program if it still runs.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return child > 0; }
    // What it has written so far.
    std::string Output() const;
    // Waits until its output holds text; false when it ended first or patienceSeconds passed.
    bool WaitForOutput(const std::string& text, double patienceSeconds);
    // Asks it to end as a closing desktop session does (SIGTERM) and waits; its exit code.
    int Stop();

private:
    // Waits for the end; its exit code.
    int Reap();

    pid_t child = -1;
    int exitCode = -1;
    std::filesystem::path logFile;
};

// A loopback port free now: taken from the system and let go, so that nobody listens on it until a
// test starts something there.
int FreeLoopbackPort();

// One HTTP/1.1 request to the loopback port, the connection closed after it; the whole answer,
// headers and body, or "" when nobody answers.
std::string LoopbackRequest(int port, const std::string& method, const std::string& path,
                            const std::string& body = "", const std::string& token = "");

// A whole-program test with a folder of its own under the system's temporary one, named after the
// test and this process, made empty before the test and removed after it unless the test failed, so
// that a failure's logs and data folders stay to be read.
class ScratchFolderTest : public testing::Test {
protected:
    explicit ScratchFolderTest(std::string prefix) : prefix(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path folder;

private:
    std::string prefix;
};
