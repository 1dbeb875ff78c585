#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/sdl/RichText.h"

// One styled piece of a laid-out line, placed from the line's left edge.
struct LinePiece {
    TextRun run;
    int x = 0;
    int width = 0;
};

// One line of a laid-out text; width leaves out the spaces at its end.
struct TextLine {
    std::vector<LinePiece> pieces;
    int width = 0;
};

// Breaks styled runs into lines that fit a width: breaks fall after spaces and at line feeds, a
// word too long for the width stands alone on its line, and a style change inside a word never
// breaks it. Widths come from a measuring function, so tests need no font.
class TextLayout {
public:
    // Pixel width of a text in one style.
    using Measure = std::function<int(const std::string& text, bool bold)>;

    // maxWidth <= 0 breaks only at line feeds. An empty text gives no line.
    static std::vector<TextLine> Lay(const std::vector<TextRun>& runs, int maxWidth, const Measure& measure);
};
