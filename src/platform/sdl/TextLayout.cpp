/*
 * Breaks styled text into lines and finds the largest size at which they fit a frame. Fit lays the
 * text out with Lay at one size after another; Lay gets words from SplitWords and adds them to a
 * line while it stays within the width. Finish both measures a trial line and builds the final
 * one, so the two agree. When no size fits, Fit drops the lines that do not fit the height and
 * shortens lines through WithEllipsis. No state is kept between calls.
 */
#include "platform/sdl/TextLayout.h"

#include <algorithm>
#include <optional>

namespace {

// A word with the spaces after it; its pieces may differ in style. `endsLine` marks a line feed after it.
struct Word {
    std::vector<TextRun> pieces;
    bool endsLine = false;
};

// Gives at least one word, and the last may be empty. "a  b\nc" becomes "a  ", "b" with endsLine
// set, and "c". Going byte by byte is fine for UTF-8, as no byte of a longer sequence equals a
// space or a line feed.
std::vector<Word> SplitWords(const std::vector<TextRun>& runs) {
    std::vector<Word> words(1);
    // Gives the piece of the current word to append to, starting a new one when the style changes.
    // A style change thus splits the pieces but not the word.
    auto piece = [&words](const TextRun& style) -> TextRun& {
        auto& pieces = words.back().pieces;
        if (pieces.empty() || pieces.back().bold != style.bold || pieces.back().color != style.color) {
            pieces.push_back({"", style.bold, style.color});
        }
        return pieces.back();
    };
    for (const TextRun& run : runs) {
        for (std::size_t i = 0; i < run.text.size(); ++i) {
            char ch = run.text[i];
            if (ch == '\n') {
                // Two line feeds in a row leave an empty word with endsLine set, which Lay turns
                // into a blank line.
                words.back().endsLine = true;
                words.emplace_back();
                continue;
            }
            piece(run).text += ch;
            // Looks within this run alone. If the next run starts with a space, that space becomes
            // a word of its own, which adds no width at a line's end because Finish drops it.
            bool nextIsSpace = i + 1 < run.text.size() && run.text[i + 1] == ' ';
            if (ch == ' ' && !nextIsSpace) {
                words.emplace_back();
            }
        }
    }
    return words;
}

std::string WithoutTrailingSpaces(const std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Merges neighbours of one style, drops the spaces at the end, and measures the pieces in place.
TextLine Finish(std::vector<TextRun> pieces, const TextLayout::Measure& measure) {
    std::vector<TextRun> merged;
    for (TextRun& piece : pieces) {
        // Neighbours of one style become one string, so that they are measured as they will be
        // drawn; the width of a joined text can differ from the sum of its parts.
        if (!merged.empty() && merged.back().bold == piece.bold && merged.back().color == piece.color) {
            merged.back().text += piece.text;
        } else {
            merged.push_back(std::move(piece));
        }
    }
    // A loop, because the spaces at the end may span several pieces: a bold "Hi " followed by a
    // regular " " loses the second piece and then the space in the first.
    while (!merged.empty()) {
        merged.back().text = WithoutTrailingSpaces(merged.back().text);
        if (!merged.back().text.empty()) {
            break;
        }
        merged.pop_back();
    }
    TextLine line;
    for (TextRun& piece : merged) {
        // Measured before the piece is moved into the line. The line's width so far is the piece's
        // x: widths 30 and 12 give x 0 and 30, and a line of 42.
        int width = measure(piece.text, piece.bold);
        line.pieces.push_back({std::move(piece), line.width, width});
        line.width += width;
    }
    return line;
}

// The width of the pieces drawn as one line, the way Finish measures it.
int LineWidth(std::vector<TextRun> pieces, const TextLayout::Measure& measure) {
    return Finish(std::move(pieces), measure).width;
}

// Removes the last character (a whole UTF-8 sequence) of the pieces; false when none is left.
bool DropLastCharacter(std::vector<TextRun>& pieces) {
    // A piece emptied by an earlier call is still in the list, so it is removed before looking for
    // a character.
    while (!pieces.empty() && pieces.back().text.empty()) {
        pieces.pop_back();
    }
    if (pieces.empty()) {
        return false;
    }
    std::string& text = pieces.back().text;
    std::size_t end = text.size() - 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so this steps back to its first byte;
    // for C3 A9 both bytes are erased.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.erase(end);
    return true;
}

// The line cut short until it and an ellipsis fit maxWidth (an ellipsis alone when nothing does).
TextLine WithEllipsis(const TextLine& line, int maxWidth, const TextLayout::Measure& measure) {
    std::vector<TextRun> pieces;
    for (const LinePiece& piece : line.pieces) {
        pieces.push_back(piece.run);
    }
    // Kept for the case where all the text is dropped and the ellipsis has no neighbour to take
    // its style from.
    TextRun style = pieces.empty() ? TextRun{} : pieces.back();
    for (;;) {
        // Spaces are trimmed from a copy, so `pieces` loses one character a round. "New game"
        // shortened to "New " is tried as "New…", with no gap before the ellipsis.
        std::vector<TextRun> shown = pieces;
        while (!shown.empty()) {
            shown.back().text = WithoutTrailingSpaces(shown.back().text);
            if (!shown.back().text.empty()) {
                break;
            }
            shown.pop_back();
        }
        TextRun ellipsis = shown.empty() ? style : shown.back();
        ellipsis.text = TextLayout::kEllipsis;
        shown.push_back(ellipsis);
        // A size of 1 means the ellipsis stands alone; it is accepted even when wider than
        // maxWidth, which ends the loop.
        if (LineWidth(shown, measure) <= maxWidth || shown.size() == 1) {
            return Finish(std::move(shown), measure);
        }
        if (!DropLastCharacter(pieces)) {
            return Finish({ellipsis}, measure);
        }
    }
}

// Needs at least one line, as an empty list would subtract a line skip; `fits` tests for that
// first. Three lines with a skip of 20, a height of 18 and a margin of 2 take 40 + 18 + 4 = 62.
int BlockHeight(const std::vector<TextLine>& lines, const TextLayout::Face& face) {
    return face.lineSkip * (static_cast<int>(lines.size()) - 1) + face.lineHeight + 2 * face.margin;
}

int Widest(const std::vector<TextLine>& lines) {
    int widest = 0;
    for (const TextLine& line : lines) {
        widest = std::max(widest, line.width);
    }
    return widest;
}

}  // namespace

std::vector<TextLine> TextLayout::Lay(const std::vector<TextRun>& runs, int maxWidth, const Measure& measure) {
    std::vector<TextLine> lines;
    std::vector<Word> words = SplitWords(runs);
    if (words.size() == 1 && words.front().pieces.empty()) {
        return lines;
    }
    std::vector<TextRun> current;
    for (const Word& word : words) {
        // The first word of a line is taken without measuring. A word wider than maxWidth
        // therefore gets a line to itself, with no empty line before it.
        if (!current.empty() && maxWidth > 0) {
            std::vector<TextRun> longer = current;
            longer.insert(longer.end(), word.pieces.begin(), word.pieces.end());
            // The whole line is measured again with the new word. Spaces at its end do not count,
            // so a word fits when its letters do.
            if (LineWidth(std::move(longer), measure) > maxWidth) {
                lines.push_back(Finish(std::move(current), measure));
                // A moved-from vector has no specified content, so it is cleared before it is
                // filled again.
                current.clear();
            }
        }
        current.insert(current.end(), word.pieces.begin(), word.pieces.end());
        if (word.endsLine) {
            lines.push_back(Finish(std::move(current), measure));
            current.clear();
        }
    }
    // A text that ends in a line feed leaves nothing here, so it gets no extra blank line.
    if (!current.empty()) {
        lines.push_back(Finish(std::move(current), measure));
    }
    return lines;
}

TextLayout::Fitted TextLayout::Fit(const std::vector<TextRun>& runs, int frameWidth, int frameHeight, int pixelSize,
                                   int smallestSize, const FaceAt& faceAt) {
    // The upper bound is at least 1, which keeps the clamp's range valid for a pixelSize of 0 or
    // less.
    smallestSize = std::clamp(smallestSize, 1, std::max(1, pixelSize));
    auto layAt = [&](int size, Face& face) {
        face = faceAt(size);
        // At least 1, because Lay takes 0 as no limit. A frame of 100 with a margin of 3 wraps at
        // 94.
        int wrap = frameWidth > 0 ? std::max(1, frameWidth - 2 * face.margin) : 0;
        return Lay(runs, wrap, face.measure);
    };
    auto fits = [&](const std::vector<TextLine>& lines, const Face& face) {
        // Wrapping does not guarantee the width, since one long word can stick out.
        bool narrow = frameWidth <= 0 || Widest(lines) + 2 * face.margin <= frameWidth;
        bool low = frameHeight <= 0 || lines.empty() || BlockHeight(lines, face) <= frameHeight;
        return narrow && low;
    };
    Face face;
    std::vector<TextLine> lines = layAt(pixelSize, face);
    if (fits(lines, face)) {
        return {pixelSize, std::move(lines), false};
    }
    // Smaller text takes less room, so the largest size that fits is found by halving the range.
    int low = smallestSize;
    // pixelSize itself has just failed, so the search starts one below it. From 40 down to 20,
    // with 31 the largest that fits, it tries 29, 34, 31 and 32. Every fit raises `low`, so the
    // last one stored is the largest.
    int high = pixelSize - 1;
    std::optional<Fitted> best;
    while (low <= high) {
        int size = (low + high) / 2;
        std::vector<TextLine> tried = layAt(size, face);
        if (fits(tried, face)) {
            best = Fitted{size, std::move(tried), false};
            low = size + 1;
        } else {
            high = size - 1;
        }
    }
    if (best) {
        return std::move(*best);
    }
    // The search stored just the layouts that fit, so the smallest one has to be laid out again.
    lines = layAt(smallestSize, face);
    int wrap = frameWidth > 0 ? std::max(1, frameWidth - 2 * face.margin) : 0;
    std::size_t kept = lines.size();
    if (frameHeight > 0 && face.lineSkip > 0) {
        // Room left for further lines after the first. A frame of 60 with a margin of 2, a line
        // height of 18 and a skip of 20 leaves 38, so 38 / 20 + 1 = 2 lines stay. One line is kept
        // even when it is too tall.
        int room = frameHeight - 2 * face.margin - face.lineHeight;
        kept = std::clamp<std::size_t>(room < 0 ? 1 : static_cast<std::size_t>(room / face.lineSkip) + 1, 1, lines.size());
    }
    bool dropped = kept < lines.size();
    lines.resize(kept);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size();
        // A line that is too wide gets its own ellipsis, wherever it stands; the last line also
        // gets one when lines after it were dropped.
        if ((wrap > 0 && lines[i].width > wrap) || (last && dropped)) {
            // With no width limit the line's own width is the limit, so the ellipsis replaces its
            // last characters instead of making it longer.
            lines[i] = WithEllipsis(lines[i], wrap > 0 ? wrap : lines[i].width, face.measure);
        }
    }
    return {smallestSize, std::move(lines), true};
}
