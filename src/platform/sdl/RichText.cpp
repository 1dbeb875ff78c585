/*
 * Scans markup character by character and cuts it into runs of text sharing one style. Parse keeps
 * one open run; when ApplyTag accepts a tag, Append stores that run and a new one starts from the
 * changed Style. Whatever ApplyTag rejects stays in the text.
 */
#include "platform/sdl/RichText.h"

namespace {

struct Style {
    int boldDepth = 0;
    std::vector<Color> colors;

    TextRun Empty() const {
        TextRun run;
        run.bold = boldDepth > 0;
        if (!colors.empty()) {
            run.color = colors.back();
        }
        return run;
    }
};

void Append(std::vector<TextRun>& runs, TextRun run) {
    if (run.text.empty()) {
        return;
    }
    // Bold tags opened and closed around nothing leave no seam: the empty bold run is dropped
    // above, and the text after it joins the plain run before it here.
    if (!runs.empty() && runs.back().bold == run.bold && runs.back().color == run.color) {
        runs.back().text += run.text;
        return;
    }
    runs.push_back(std::move(run));
}

// Applies the tag at the start of rest to the style; its length, or 0 when it is no tag we know.
std::size_t ApplyTag(std::string_view rest, Style& style) {
    std::size_t close = rest.find('>');
    if (close == std::string_view::npos) {
        return 0;
    }
    std::string_view tag = rest.substr(1, close - 1);
    std::size_t length = close + 1;
    if (tag == "b") {
        ++style.boldDepth;
        return length;
    }
    if (tag == "/b" && style.boldDepth > 0) {
        --style.boldDepth;
        return length;
    }
    if (tag == "/color" && !style.colors.empty()) {
        style.colors.pop_back();
        return length;
    }
    constexpr std::string_view kColor = "color=";
    if (tag.substr(0, kColor.size()) == kColor) {
        if (std::optional<Color> color = Color::FromHex(tag.substr(kColor.size()))) {
            style.colors.push_back(*color);
            return length;
        }
    }
    return 0;
}

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view markup) {
    std::vector<TextRun> runs;
    Style style;
    TextRun current = style.Empty();
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '<') {
            Style next = style;
            if (std::size_t length = ApplyTag(markup.substr(i), next)) {
                Append(runs, std::move(current));
                style = std::move(next);
                current = style.Empty();
                i += length;
                continue;
            }
        }
        // After a rejected tag only its opening bracket is copied, so a real tag that starts one
        // character later is still found.
        current.text += markup[i];
        ++i;
    }
    Append(runs, std::move(current));
    return runs;
}
