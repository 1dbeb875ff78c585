/*
 * Runs real programs through ProcessRunner to check that arguments arrive unchanged and that the
 * exit code tells the ways a run can end apart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/CommandRunner.h"

namespace {

TEST(ProcessRunnerTest, ArgumentsReachTheProgramAsTheyAreWithNoShellBetween) {
    ProcessRunner runner;
    // A shell in between would split at the semicolon, expand $HOME or run id, and the output
    // would differ.
    CommandResult result = runner.Run({"printf", "%s|%s", "a b; echo $HOME", "`id`"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "a b; echo $HOME|`id`");
}

TEST(ProcessRunnerTest, TheExitStatusTellsFailureMissingProgramAndTimeLimitApart) {
    struct Case {
        const char* name;
        std::vector<std::string> command;
        int exitCode;
    };
    const Case cases[] = {
        {"a failing program", {"false"}, 1},
        {"a program that is not there", {"quillfern-no-such-program"}, CommandResult::kNotStarted},
        {"a program stopped at the time limit", {"sleep", "30"}, CommandResult::kTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a limit of half a second, the 30 second sleep cannot end by itself.
        ProcessRunner runner(0.5);
        EXPECT_EQ(runner.Run(c.command).exitCode, c.exitCode);
    }
}

}  // namespace
