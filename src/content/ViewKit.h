#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Color.h"
#include "platform/engine/Text.h"
#include "platform/engine/Vec2.h"

class Button;
class Image;
class Node;

// Small steps the scene builders make views with. Positions are local to the parent's origin
// (its pivot), in canvas units with y pointing up; sizes are the drawn width and height.
// A sprite name is an SVG path under assets/art without ".svg" ("ui/panel", "silo").
// The makers without a position leave the node at its parent's origin for a LayoutBox to place;
// the size they take is the least the layout gives it.
struct ViewKit {
    // Pivots: a container whose children are placed from its bottom-left corner, and the centre.
    static constexpr Vec2 kBottomLeft{0.0f, 0.0f};
    static constexpr Vec2 kCentre{0.5f, 0.5f};
    // The middle of the bottom edge: where a figure stands.
    static constexpr Vec2 kFeet{0.5f, 0.0f};

    // A node with no picture, to hold and place others.
    static Node* Group(Node& parent, const std::string& name, Vec2 position, Vec2 size = {},
                       Vec2 pivot = kBottomLeft);
    static Image* Sprite(Node& parent, const std::string& name, const std::string& sprite, Vec2 position, Vec2 size);
    static Image* Sprite(Node& parent, const std::string& name, const std::string& sprite, Vec2 size);
    // A plain tinted rectangle.
    static Image* Tint(Node& parent, const std::string& name, Color color, Vec2 position, Vec2 size);
    static Image* Tint(Node& parent, const std::string& name, Color color, Vec2 size);
    static Text* Label(Node& parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                       float fontSize, Color color, TextAlignment alignment = TextAlignment::Center);
    static Text* Label(Node& parent, const std::string& name, const std::string& text, Vec2 size, float fontSize,
                       Color color, TextAlignment alignment = TextAlignment::Center);
    // A label with a dark outline, readable over any picture.
    static Text* OutlinedLabel(Node& parent, const std::string& name, const std::string& text, Vec2 position,
                               Vec2 size, float fontSize, TextAlignment alignment = TextAlignment::Center);
    static Text* OutlinedLabel(Node& parent, const std::string& name, const std::string& text, Vec2 size,
                               float fontSize, TextAlignment alignment = TextAlignment::Center);
    // A pressable picture; a non-empty label becomes its first child, "Label".
    static Button* PushButton(Node& parent, const std::string& name, const std::string& sprite, Vec2 position,
                              Vec2 size, const std::string& label = "", float fontSize = 44.0f);
    // The label is a view here so that a braced size never reads as a label: {300, 112} is a
    // position and a size to the maker above, a size and no label to this one.
    static Button* PushButton(Node& parent, const std::string& name, const std::string& sprite, Vec2 size,
                              std::string_view label = {}, float fontSize = 44.0f);
    // A round button with an icon on it and, when given, a caption below it.
    static Button* IconButton(Node& parent, const std::string& name, const std::string& icon, Vec2 position,
                              float diameter, const std::string& caption = "");
    // A figure animated from its rig (assets/art/figures/<figure>), standing at position: an
    // Animator plays on the node, and its Image names the rig folder, "figures/<figure>".
    static Node* Figure(Node& parent, const std::string& name, const std::string& figure, const std::string& animation,
                        Vec2 position, Vec2 size);
};
