/*
 * Finds the opening svg tag by text search, without parsing XML, and answers questions from that
 * tag alone. Of must succeed first; Attribute then searches the copied tag, and HasPictureSize and
 * ReadSlice build on it.
 */
#include "platform/sdl/SvgRoot.h"

#include <sstream>
#include <vector>

namespace {

std::vector<float> Numbers(const std::string& text) {
    std::vector<float> numbers;
    std::istringstream stream(text);
    float value = 0.0f;
    // Accepts numbers parted by spaces, commas or both, and stops at the first thing that is not a
    // number, keeping those already read.
    while (stream >> value) {
        numbers.push_back(value);
        if (stream.peek() == ',') {
            stream.ignore();
        }
    }
    return numbers;
}

}  // namespace

std::optional<SvgRoot> SvgRoot::Of(const std::string& svg) {
    std::size_t open = svg.find("<svg");
    std::size_t close = open == std::string::npos ? open : svg.find('>', open);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // The end is the position of '>' itself, which the tag leaves out.
    return SvgRoot{open, close, svg.substr(open, close - open)};
}

std::optional<std::string> SvgRoot::Attribute(const std::string& name) const {
    std::string lead = " " + name + "=";
    std::size_t at = tag.find(lead);
    if (at == std::string::npos || at + lead.size() >= tag.size()) {
        return std::nullopt;
    }
    std::size_t quote = at + lead.size();
    // Searching for the opening quote character lets a value in double quotes contain single ones,
    // and the reverse.
    std::size_t closing = tag.find(tag[quote], quote + 1);
    if ((tag[quote] != '"' && tag[quote] != '\'') || closing == std::string::npos) {
        return std::nullopt;
    }
    return tag.substr(quote + 1, closing - quote - 1);
}

bool SvgRoot::HasPictureSize() const {
    return Attribute("viewBox") || (Attribute("width") && Attribute("height"));
}

std::optional<SvgRoot::Slice> SvgRoot::ReadSlice() const {
    std::optional<std::string> slice = Attribute("data-slice");
    std::optional<std::string> viewBox = Attribute("viewBox");
    if (!slice || !viewBox) {
        return std::nullopt;
    }
    std::vector<float> borders = Numbers(*slice);
    std::vector<float> box = Numbers(*viewBox);
    if (borders.size() == 1) {
        // A single number sets all four borders.
        borders.assign(4, borders.front());
    }
    if (borders.size() != 4 || box.size() != 4) {
        return std::nullopt;
    }
    // The third and fourth viewBox numbers are its width and height.
    Slice read{borders[0], borders[1], borders[2], borders[3], box[2], box[3]};
    // The strict comparison leaves a middle to stretch: borders of 50 + 50 in a view 100 wide are
    // rejected, and the art is then treated as unsliced.
    bool fits = read.left >= 0 && read.top >= 0 && read.right >= 0 && read.bottom >= 0 &&
                read.left + read.right < read.viewWidth && read.top + read.bottom < read.viewHeight;
    return fits ? std::optional<Slice>(read) : std::nullopt;
}
