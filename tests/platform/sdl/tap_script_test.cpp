/*
 * Checks the reading and playing of tap scripts, where a line holds a time in seconds, a command
 * and perhaps an argument. Parse gives either the whole script, sorted by time, or nothing and a
 * message that names the line at fault. TakeDue then hands out steps as the clock reaches them,
 * until finished reports that none are left.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/TapScript.h"

namespace {

using Action = ScriptStep::Action;

TEST(TapScript, ReadsStepsInTimeOrderWithTiesAsWritten) {
    std::string error;
    auto script = TapScript::Parse(
        "# a demo\n"
        "\n"
        "9.5 tap Popup Canvas/Close\n"
        "  2 tap Wake Up  \n"
        "2 swipe left\r\n"
        "12 pause\n"
        "13 resume\n"
        "14 quit\n"
        "3 dev hire kitchen 0 2\n"
        "4 wheel -400\n"
        "4 back\n",
        &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->allSteps(), (std::vector<ScriptStep>{
        {2.0, Action::Tap, "Wake Up", 4},
        {2.0, Action::Swipe, "left", 5},
        {3.0, Action::Developer, "hire kitchen 0 2", 9},
        {4.0, Action::Wheel, "-400", 10},
        {4.0, Action::Back, "", 11},
        {9.5, Action::Tap, "Popup Canvas/Close", 3},
        {12.0, Action::Pause, "", 6},
        {13.0, Action::Resume, "", 7},
        {14.0, Action::Quit, "", 8}}));
}

TEST(TapScript, HandsOutEachStepOnceWhenItIsDue) {
    auto script = TapScript::Parse("1 tap A\n1 tap B\n3 tap C\n", nullptr);
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->TakeDue(0.99).empty());
    // A step is due at its exact time, so both steps at 1 come now and not at 0.99. At 2.0 they
    // are not given again, and the jump to 10.0 still delivers the step at 3.
    EXPECT_EQ(script->TakeDue(1.0).size(), 2u);
    EXPECT_TRUE(script->TakeDue(2.0).empty());
    EXPECT_FALSE(script->finished());
    auto last = script->TakeDue(10.0);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last.front().argument, "C");
    EXPECT_TRUE(script->finished());
}

struct BadLine {
    const char* text;
    const char* message;
};

class TapScriptErrors : public testing::TestWithParam<BadLine> {};

TEST_P(TapScriptErrors, NameTheLineAndTheProblem) {
    std::string error;
    EXPECT_FALSE(TapScript::Parse(std::string("1 tap Fine\n") + GetParam().text + "\n", &error));
    EXPECT_EQ(error, GetParam().message);
}

// Standard number conversions accept "inf" and "nan", so the parser has to refuse them on its own
// account.
INSTANTIATE_TEST_SUITE_P(Lines, TapScriptErrors, testing::Values(
    BadLine{"soon tap A", "line 2: \"soon\" is not a number of seconds"},
    BadLine{"-1 tap A", "line 2: \"-1\" is not a number of seconds"},
    BadLine{"inf tap A", "line 2: \"inf\" is not a number of seconds"},
    BadLine{"2 tap", "line 2: tap needs a node name"},
    BadLine{"2 swipe up", "line 2: swipe takes left or right"},
    BadLine{"2 wheel", "line 2: wheel takes a signed number of canvas units"},
    BadLine{"2 wheel up", "line 2: wheel takes a signed number of canvas units"},
    BadLine{"2 wheel nan", "line 2: wheel takes a signed number of canvas units"},
    BadLine{"2 quit now", "line 2: quit takes nothing after it"},
    BadLine{"2 jump A", "line 2: unknown command \"jump\""},
    BadLine{"2", "line 2: a time needs a command after it"},
    BadLine{"2 dev", "line 2: dev needs a command"}));

TEST(TapScript, AMissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(TapScript::Load("/nonexistent/demo.txt", &error));
    EXPECT_EQ(error, "cannot read /nonexistent/demo.txt");
}

}  // namespace
