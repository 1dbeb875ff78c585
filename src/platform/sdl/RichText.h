#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"

// A stretch of text in one style.
struct TextRun {
    std::string text;
    bool bold = false;
    // The colour of a <color> tag around it; nothing means the label's own colour.
    std::optional<Color> color;

    bool operator==(const TextRun&) const = default;
};

// Reads the rich-text tags labels use: <b>...</b> and <color=#RRGGBB[AA]>...</color>, nested.
// Anything else that looks like a tag (an unknown name, a bad colour, a closing tag with nothing
// open) is shown as written, the way a player would see a typo.
class RichText {
public:
    // The runs in order; adjacent runs of the same style are merged and empty ones dropped.
    static std::vector<TextRun> Parse(std::string_view markup);
};
