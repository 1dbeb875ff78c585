/*
 * Checks how RichText::Parse cuts markup into runs of text that share one style. Each case pairs a
 * markup string with the exact run list expected, and one parameterised test compares the two
 * whole, so a wrong split, flag, colour or order fails. Tags the parser can use vanish from the
 * text, while those it cannot use stay in it as plain characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/RichText.h"

namespace {

// Dereferenced unchecked, so both strings must stay ones that FromHex accepts.
const Color kRed = *Color::FromHex("#FF0000FF");
const Color kGreen = *Color::FromHex("#00FF00");

struct RichCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string markup;
    std::vector<TextRun> runs;
};

class RichTextParse : public testing::TestWithParam<RichCase> {};

TEST_P(RichTextParse, SplitsIntoStyledRuns) {
    EXPECT_EQ(RichText::Parse(GetParam().markup), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Markup, RichTextParse, testing::Values(
    RichCase{"Plain", "1.5K", {{"1.5K", false, {}}}},
    RichCase{"Empty", "", {}},
    RichCase{"Bold", "12 <b>REAL</b> Trees", {{"12 ", false, {}}, {"REAL", true, {}}, {" Trees", false, {}}}},
    RichCase{"ColourWithAndWithoutAlpha", "<color=#FF0000FF>x</color><color=#00FF00>y</color>",
             {{"x", false, kRed}, {"y", false, kGreen}}},
    RichCase{"Nested", "<color=#FF0000FF>a<b>b<color=#00FF00>c</color>d</b></color>e",
             {{"a", false, kRed}, {"b", true, kRed}, {"c", true, kGreen}, {"d", true, kRed}, {"e", false, {}}}},
    RichCase{"AdjacentSameStyleMerged", "<b>a</b><b>b</b>", {{"ab", true, {}}}},
    RichCase{"UnknownTagShownAsWritten", "a<i>b</i>", {{"a<i>b</i>", false, {}}}},
    RichCase{"BadColourShownAsWritten", "<color=red>x</color>", {{"<color=red>x</color>", false, {}}}},
    RichCase{"StrayClosingShownAsWritten", "a</b>", {{"a</b>", false, {}}}},
    RichCase{"UnclosedBracket", "1 < 2", {{"1 < 2", false, {}}}},
    RichCase{"UnclosedTagRunsToTheEnd", "<b>bold", {{"bold", true, {}}}}),
    [](const testing::TestParamInfo<RichCase>& info) { return std::string(info.param.name); });

}  // namespace
