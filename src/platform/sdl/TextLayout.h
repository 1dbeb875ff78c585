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

    // How a face measures at one pixel size: its widths, the distance from one line to the next,
    // the height of one line, and the margin (an outline's width) the block adds on every side.
    struct Face {
        Measure measure;
        int lineSkip = 0;
        int lineHeight = 0;
        int margin = 0;
    };
    using FaceAt = std::function<Face(int pixelSize)>;

    // A text fitted to a frame: the pixel size it is drawn at and its lines.
    struct Fitted {
        int pixelSize = 0;
        std::vector<TextLine> lines;
        // True when even the smallest size did not fit and the end was cut off for an ellipsis.
        bool cut = false;
    };

    // What an ellipsis is written as.
    static constexpr const char* kEllipsis = "\u2026";

    // maxWidth <= 0 breaks only at line feeds. An empty text gives no line. A line is measured
    // as it is drawn, whole, so it is never wider than maxWidth unless one word is.
    static std::vector<TextLine> Lay(const std::vector<TextRun>& runs, int maxWidth, const Measure& measure);

    // The largest size from pixelSize down to smallestSize at which the text fits a frame of
    // frameWidth x frameHeight pixels (either <= 0: no limit that way), margins included; when
    // none does, the text at smallestSize keeps the lines that fit and ends in an ellipsis.
    static Fitted Fit(const std::vector<TextRun>& runs, int frameWidth, int frameHeight, int pixelSize,
                      int smallestSize, const FaceAt& faceAt);
};
