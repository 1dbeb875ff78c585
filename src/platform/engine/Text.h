#pragma once

#include <string>
#include <utility>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

// Where a text sits in its node's rectangle.
enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A label. The text keeps its rich-text tags (<b>, <color=#RRGGBBAA>) as written; the renderer reads them.
class Text : public Component {
public:
    std::string text;
    Color color;
    // Fully transparent (the default) draws no outline.
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;

    Text() = default;
    explicit Text(std::string text) : text(std::move(text)) {}
};
