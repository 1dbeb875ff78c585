/*
 * Checks how TextLayout breaks styled runs into lines and chooses a text size for a frame. Lay
 * takes parsed runs, a width and a measuring function; Fit asks for a face at a given size, lays
 * the text with it, and settles on the largest size that fits or cuts the text with an ellipsis at
 * the smallest. Simple arithmetic stands in for fonts here, so expected widths and breaks can be
 * worked out by hand. A width of zero sets no limit.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/sdl/TextLayout.h"

namespace {

// 10 pixels a character, 12 in bold.
int Measure(const std::string& text, bool bold) {
    // Counts bytes, which equals characters for the ASCII text measured with it.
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
    // "Sign In to" takes 100 of the 120 and adding " save" would make 150, so the line ends there.
    // "save your" is 90, and with " progress" it would be 180.
    EXPECT_EQ(Lines("Sign In to save your progress", 120),
              (std::vector<std::string>{"Sign In to", "save your", "progress"}));
    EXPECT_EQ(Lines("Sign In to save your progress", 0), (std::vector<std::string>{"Sign In to save your progress"}));
}

TEST(TextLayout, AWordWiderThanTheLineStandsAlone) {
    // The word needs 150 of the 60 available and overruns its line, since words are not split.
    EXPECT_EQ(Lines("a unbreakableword b", 60), (std::vector<std::string>{"a", "unbreakableword", "b"}));
}

TEST(TextLayout, AStyleChangeInsideAWordNeverBreaksIt) {
    // "cost 12K" would be 50 + 24 + 10 = 84, over the 80 allowed. The break goes back to the
    // space, so "12" and "K" move down together.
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
    // "ab " is 30, "cd" in bold 24 and " ef" 30, which makes 84. Adding " gh" would give 114, over
    // 90, and the space left at the break is not counted.
    EXPECT_EQ(lines[0].width, 84);
    EXPECT_EQ(lines[1].pieces[0].run.text, "gh");
    EXPECT_EQ(lines[1].width, 20);
}

// Widths rounded down per call: two words measured apart come out narrower than the line drawn whole.
int Rounded(const std::string& text, bool) {
    return static_cast<int>(text.size() * 5 / 2);
}

TEST(TextLayout, ALineIsMeasuredWholeSoItNeverRunsPastTheWidth) {
    // "ab " and "abc" measure 7 each, "ab abc" 15.
    std::vector<TextLine> lines = TextLayout::Lay(RichText::Parse("ab abc"), 14, Rounded);
    // Adding up the two words would give 14 and seem to fit, but the line drawn whole is 15, so it
    // has to break.
    ASSERT_EQ(lines.size(), 2u);
    for (const TextLine& line : lines) {
        EXPECT_LE(line.width, 14);
    }
    EXPECT_EQ(TextLayout::Lay(RichText::Parse("ab abc"), 15, Rounded).size(), 1u);
}

// A face of `size` pixels a character and line, for fitting without a font file.
TextLayout::Face Monospace(int size) {
    TextLayout::Face face;
    // Captures size by value because the face is used after this function has returned.
    face.measure = [size](const std::string& text, bool) {
        int characters = 0;
        for (unsigned char ch : text) {
            // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Skipping
            // them counts an accented letter of two bytes once.
            characters += (ch & 0xC0) != 0x80 ? 1 : 0;
        }
        return characters * size;
    };
    face.lineSkip = size;
    face.lineHeight = size;
    return face;
}

std::string Joined(const TextLine& line) {
    std::string text;
    for (const LinePiece& piece : line.pieces) {
        text += piece.run.text;
    }
    return text;
}

// The size chosen lies between smallest and pixelSize, and a frame side of zero sets no limit.
struct FitCase {
    const char* name;
    const char* markup;
    int frameWidth;
    int frameHeight;
    int pixelSize;
    int smallest;
    int expectedSize;
    std::vector<std::string> expectedLines;
};

class Fitting : public testing::TestWithParam<FitCase> {};

TEST_P(Fitting, TakesTheLargestSizeThatFitsThenAnEllipsis) {
    const FitCase& c = GetParam();
    TextLayout::Fitted fitted = TextLayout::Fit(RichText::Parse(c.markup), c.frameWidth, c.frameHeight, c.pixelSize,
                                                c.smallest, Monospace);
    EXPECT_EQ(fitted.pixelSize, c.expectedSize);
    std::vector<std::string> lines;
    for (const TextLine& line : fitted.lines) {
        lines.push_back(Joined(line));
        if (c.frameWidth > 0) {
            EXPECT_LE(line.width, c.frameWidth) << Joined(line);
        }
    }
    EXPECT_EQ(lines, c.expectedLines);
    // Reaching the smallest size is not a cut in itself; an ellipsis in the last line is needed
    // too. The test for an empty list comes first because back() must not be called on one.
    EXPECT_EQ(fitted.cut, c.expectedSize == c.smallest && lines != std::vector<std::string>{} &&
                              lines.back().find(TextLayout::kEllipsis) != std::string::npos);
}

// At 10 a character, 100 across holds ten, so thirteen digits become nine and the ellipsis. A
// height of 20 holds two lines of 10, so "ccc ddd" is dropped, and "bbb" with its ellipsis takes
// exactly the 40 across.
const FitCase kFitCases[] = {
    {"fits", "120", 100, 20, 20, 10, 20, {"120"}},
    {"no frame", "1234567890", 0, 0, 20, 10, 20, {"1234567890"}},
    // 8 characters in 100 pixels: 12 a character.
    {"shrinks to the width", "-1234567", 100, 40, 20, 10, 12, {"-1234567"}},
    // Two lines of 20 in 30 pixels do not fit; one of 15 does not fit 60 across; 2 lines of 15 do.
    {"shrinks to the height", "abcd efgh", 100, 30, 20, 5, 15, {"abcd", "efgh"}},
    {"then an ellipsis", "1234567890123", 100, 40, 20, 10, 10, {"123456789\u2026"}},
    {"lines past the height end in an ellipsis", "aaa bbb ccc ddd", 40, 20, 10, 10, 10,
            {"aaa", "bbb\u2026"}},
    {"a character of several bytes is cut whole", "\u00e9\u00e9\u00e9\u00e9", 30, 10, 10, 10, 10,
            {"\u00e9\u00e9\u2026"}},
    {"the style of the cut piece carries on", "ab<b>cdef</b>", 40, 10, 10, 10, 10, {"abc\u2026"}},
};

INSTANTIATE_TEST_SUITE_P(Frames, Fitting, testing::ValuesIn(kFitCases),
    [](const testing::TestParamInfo<FitCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            // Test names allow only letters, digits and underscores, so the spaces in case names
            // are replaced. The cast matters because isalnum is undefined for negative char
            // values.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(TextLayout, AMarginCountsOnEverySide) {
    auto outlined = [](int size) {
        TextLayout::Face face = Monospace(size);
        face.margin = 5;
        return face;
    };
    // 100 across less two margins: 90 for 9 characters.
    TextLayout::Fitted fitted = TextLayout::Fit(RichText::Parse("123456789"), 100, 0, 20, 5, outlined);
    // At 11 the nine characters would need 99, more than the 90 left between the margins.
    EXPECT_EQ(fitted.pixelSize, 10);
}

}  // namespace
