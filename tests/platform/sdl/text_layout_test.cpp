#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/TextLayout.h"

namespace {

// 10 pixels a character, 12 in bold.
int Measure(const std::string& text, bool bold) {
    return static_cast<int>(text.size()) * (bold ? 12 : 10);
}

// Each line as its pieces' texts joined with "|".
std::vector<std::string> Lines(const std::string& markup, int width) {
    std::vector<std::string> lines;
    for (const TextLine& line : TextLayout::Lay(RichText::Parse(markup), width, Measure)) {
        std::string joined;
        for (const LinePiece& piece : line.pieces) {
            joined += (joined.empty() ? "" : "|") + piece.run.text;
        }
        lines.push_back(joined);
    }
    return lines;
}

TEST(TextLayout, BreaksAfterSpacesToFitTheWidth) {
    EXPECT_EQ(Lines("Sign In to save your progress", 120),
              (std::vector<std::string>{"Sign In to", "save your", "progress"}));
    EXPECT_EQ(Lines("Sign In to save your progress", 0), (std::vector<std::string>{"Sign In to save your progress"}));
}

TEST(TextLayout, AWordWiderThanTheLineStandsAlone) {
    EXPECT_EQ(Lines("a unbreakableword b", 60), (std::vector<std::string>{"a", "unbreakableword", "b"}));
}

TEST(TextLayout, AStyleChangeInsideAWordNeverBreaksIt) {
    EXPECT_EQ(Lines("cost <b>12</b>K now", 80), (std::vector<std::string>{"cost", "12|K now"}));
}

TEST(TextLayout, LineFeedsBreakAndKeepEmptyLines) {
    EXPECT_EQ(Lines("one\n\ntwo", 0), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_TRUE(Lines("", 100).empty());
}

TEST(TextLayout, PiecesArePlacedAndTrailingSpacesDoNotCount) {
    std::vector<TextLine> lines = TextLayout::Lay(RichText::Parse("ab <b>cd</b> ef gh"), 90, Measure);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].pieces.size(), 3u);
    EXPECT_EQ(lines[0].pieces[1].x, 30);
    EXPECT_EQ(lines[0].pieces[1].width, 24);
    EXPECT_EQ(lines[0].pieces[2].run.text, " ef");
    EXPECT_EQ(lines[0].width, 84);
    EXPECT_EQ(lines[1].pieces[0].run.text, "gh");
    EXPECT_EQ(lines[1].width, 20);
}

}  // namespace
