#include "platform/sdl/TextLayout.h"

namespace {

// A word with the spaces after it; its pieces may differ in style. `endsLine` marks a line feed after it.
struct Word {
    std::vector<TextRun> pieces;
    bool endsLine = false;
};

std::vector<Word> SplitWords(const std::vector<TextRun>& runs) {
    std::vector<Word> words(1);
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
                words.back().endsLine = true;
                words.emplace_back();
                continue;
            }
            piece(run).text += ch;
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

int WidthOf(const Word& word, const TextLayout::Measure& measure, bool trimmed) {
    int width = 0;
    for (std::size_t i = 0; i < word.pieces.size(); ++i) {
        const TextRun& piece = word.pieces[i];
        bool last = i + 1 == word.pieces.size();
        width += measure(trimmed && last ? WithoutTrailingSpaces(piece.text) : piece.text, piece.bold);
    }
    return width;
}

// Merges neighbours of one style, drops the spaces at the end, and measures the pieces in place.
TextLine Finish(std::vector<TextRun> pieces, const TextLayout::Measure& measure) {
    std::vector<TextRun> merged;
    for (TextRun& piece : pieces) {
        if (!merged.empty() && merged.back().bold == piece.bold && merged.back().color == piece.color) {
            merged.back().text += piece.text;
        } else {
            merged.push_back(std::move(piece));
        }
    }
    while (!merged.empty()) {
        merged.back().text = WithoutTrailingSpaces(merged.back().text);
        if (!merged.back().text.empty()) {
            break;
        }
        merged.pop_back();
    }
    TextLine line;
    for (TextRun& piece : merged) {
        int width = measure(piece.text, piece.bold);
        line.pieces.push_back({std::move(piece), line.width, width});
        line.width += width;
    }
    return line;
}

}  // namespace

std::vector<TextLine> TextLayout::Lay(const std::vector<TextRun>& runs, int maxWidth, const Measure& measure) {
    std::vector<TextLine> lines;
    std::vector<Word> words = SplitWords(runs);
    if (words.size() == 1 && words.front().pieces.empty()) {
        return lines;
    }
    std::vector<TextRun> current;
    int width = 0;
    for (const Word& word : words) {
        bool fits = maxWidth <= 0 || width + WidthOf(word, measure, true) <= maxWidth;
        if (!current.empty() && !fits) {
            lines.push_back(Finish(std::move(current), measure));
            current.clear();
            width = 0;
        }
        current.insert(current.end(), word.pieces.begin(), word.pieces.end());
        width += WidthOf(word, measure, false);
        if (word.endsLine) {
            lines.push_back(Finish(std::move(current), measure));
            current.clear();
            width = 0;
        }
    }
    if (!current.empty()) {
        lines.push_back(Finish(std::move(current), measure));
    }
    return lines;
}
