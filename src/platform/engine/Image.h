#pragma once

#include <string>
#include <utility>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

// The side from which a partly filled image is drawn.
enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom, Radial };

// A picture drawn over its node's rectangle, tinted by a colour, drawn in part when fillAmount < 1.
class Image : public Component {
public:
    // Art name, e.g. "monkey" for assets/art/monkey.svg; empty draws a plain tinted rectangle.
    std::string sprite;
    Color color;
    // 0 draws nothing, 1 the whole picture; the renderer clamps other values.
    float fillAmount = 1.0f;
    FillDirection fillDirection = FillDirection::LeftToRight;

    Image() = default;
    explicit Image(std::string sprite) : sprite(std::move(sprite)) {}
};
