#pragma once

#include <optional>
#include <string>

// The root <svg ...> tag of an SVG text and what the renderer reads from it: its size and the
// nine-slice borders art may declare with data-slice="all" or data-slice="left top right bottom"
// (viewBox units). A sliced picture keeps its corners at their own size, stretches its edges one
// way and its middle both ways, the way a panel or a button is meant to grow.
class SvgRoot {
public:
    // Borders of a sliced picture and the viewBox size they belong to.
    struct Slice {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        float viewWidth = 0.0f;
        float viewHeight = 0.0f;

        bool operator==(const Slice&) const = default;
    };

    // The root tag of svg; nothing when it has none.
    static std::optional<SvgRoot> Of(const std::string& svg);

    // The value of an attribute of the root, quoted either way; nothing when it is not there.
    std::optional<std::string> Attribute(const std::string& name) const;
    // A viewBox, or a width and a height: without either there is no picture to draw.
    bool HasPictureSize() const;
    // The declared slice; nothing when the root declares none, or one that does not fit its viewBox.
    std::optional<Slice> ReadSlice() const;

    // Where the tag starts in the text and where it ends (at its closing '>').
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string tag;
};
