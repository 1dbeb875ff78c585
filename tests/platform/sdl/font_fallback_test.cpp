/*
 * Checks that names in many scripts can be drawn and that a number too long for its box stays
 * inside it. One test splits each name into font segments and decodes them to ask each segment's
 * font for every visible character. The other draws a whole board and scans the window pixels
 * around the counter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL_image.h>

#include "SdlTestCanvas.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"

namespace {

// A leaderboard's rows: names as players write them, in the scripts the game's faces fall back to.
struct Row {
    const char* script;
    const char* name;
};

const Row kRows[] = {
    {"Latin", "Zoë Fernández"},
    {"Cyrillic", "Светлана Ёлкина"},
    {"Greek", "Αλέξανδρος Ωρίων"},
    {"Arabic", "ليلى الشجرة"},
    {"Devanagari", "प्रिया वृक्ष"},
    {"CJK", "山田 花子 김나무"},
    {"emoji", "Fern 🌳🍎"},
};

// Reads one character of UTF-8 from at, moving at past it.
char32_t Next(const std::string& text, std::size_t& at) {
    // Through unsigned char, since a plain char may be signed and bytes from 0x80 up would turn
    // negative.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // The lead byte tells the length. The text must be valid UTF-8 with at on a lead byte, as
    // nothing here checks the bytes that follow.
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Drops the length bits of the lead byte, then each following byte adds six bits. For ë, bytes
    // C3 AB: C3 & 1F = 3, and 3 << 6 | 2B = EB.
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        character = (character << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return character;
}

class FontFallbackTest : public SdlTestCanvas {
protected:
    // Writes the frame when QF_SCREENSHOT_DIR names a folder, for a person to look at.
    void Keep(const std::string& name) {
        // Without the variable nothing is written, so ordinary runs leave no files behind.
        const char* folder = std::getenv("QF_SCREENSHOT_DIR");
        if (folder == nullptr) {
            return;
        }
        // The surface borrows the pixels instead of copying them, so they must stay in place until
        // it is freed. Draw has to come first to fill them.
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 24, width * 3,
                                                               SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(IMG_SavePNG(shot, (std::string(folder) + "/" + name).c_str()), 0);
        SDL_FreeSurface(shot);
    }
};

TEST_F(FontFallbackTest, NamesInEveryScriptFindAFaceForEachCharacter) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.script);
        for (FontRole role : {FontRole::Body, FontRole::Display}) {
            for (const FontLibrary::Segment& segment : fonts->Segments(row.name, role, false, 40)) {
                ASSERT_NE(segment.font, nullptr);
                for (std::size_t at = 0; at < segment.text.size();) {
                    char32_t character = Next(segment.text, at);
                    // The zero-width joiner and the variation selectors only shape their
                    // neighbours, so a face need not have a glyph for them.
                    bool joining = character == 0x200D || (character >= 0xFE00 && character <= 0xFE0F);
                    if (character != ' ' && !joining) {
                        EXPECT_TRUE(TTF_GlyphIsProvided32(segment.font, character))
                            << "no face draws U+" << std::hex << static_cast<std::uint32_t>(character);
                    }
                }
            }
        }
    }
}

// Only the counter is checked by its pixels; the rows of names are there to be drawn and to appear
// in the kept picture.
TEST_F(FontFallbackTest, ALeaderboardOfNamesAndAHugeCounterStayInTheirFrames) {
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const Color ink{0.25f, 0.17f, 0.1f, 1.0f};
    const Color outline{0.2f, 0.12f, 0.05f, 1.0f};
    Box("Board", {540.0f, 960.0f}, {1000.0f, 1800.0f}, Color{1.0f, 0.95f, 0.83f, 1.0f});
    // Canvas y runs up, so the seven rows go down from 1700 to 620. An eighth at 440 would reach
    // down to 395 and into the strip scanned below, whose top is at canvas y 400.
    float y = 1700.0f;
    for (const Row& row : kRows) {
        Node* title = scene.CreateNode(std::string(row.script) + "Title");
        title->SetLocalPosition({300.0f, y});
        title->SetSize({500.0f, 90.0f});
        Text* label = title->AddComponent<Text>(row.name);
        label->fontSize = 56.0f;
        label->color = white;
        label->outlineColor = outline;
        Node* body = scene.CreateNode(std::string(row.script) + "Body");
        body->SetLocalPosition({800.0f, y});
        body->SetSize({440.0f, 90.0f});
        Text* plain = body->AddComponent<Text>(row.name);
        plain->fontSize = 44.0f;
        plain->color = ink;
        y -= 180.0f;
    }
    // A counter as the header holds it, with an amount far past its width.
    Node* counter = Box("Counter", {540.0f, 320.0f}, {220.0f, 70.0f}, Color{0.1f, 0.3f, 0.1f, 1.0f});
    Text* amount = counter->AddComponent<Text>("-123,456,789,012,345aa");
    amount->fontSize = 44.0f;
    amount->color = white;
    amount->outlineColor = outline;
    Draw();
    Keep("leaderboard.png");
    // Every pixel of the counter's text is inside its box: 110 x 35 window pixels around (270, 800).
    int outside = 0;
    // The strip is wider and taller than the box but lies wholly on the board, so whatever is
    // neither box nor board colour must be spilled text.
    for (int row = 760; row < 840; ++row) {
        for (int column = 100; column < 440; ++column) {
            // A pixel of slack for the box's own soft edge.
            bool inBox = column >= 214 && column <= 325 && row >= 781 && row <= 818;
            Rgb c = At(column, row);
            // The board's colour is about (255, 242, 212); the limits leave some room for
            // rounding. A spill shows by the dark outline of the letters.
            bool board = c[0] > 230 && c[1] > 220 && c[2] > 190;
            outside += !inBox && !board ? 1 : 0;
        }
    }
    EXPECT_EQ(outside, 0) << "the counter's text spills out of its frame";
}

}  // namespace
