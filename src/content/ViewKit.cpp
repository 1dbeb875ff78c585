/*
 * Builds pieces of the node tree for the scene builders. Each maker adds a child under the given
 * parent and returns a pointer to the new node or to the component put on it. The makers stack on
 * one another: Group creates and places the node, Sprite and Label add a picture or a text to it,
 * and the buttons and figures are put together from those. The overloads without a position pass a
 * zero one to their fuller twin.
 */
#include "content/ViewKit.h"

#include "content/Palette.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"

Node* ViewKit::Group(Node& parent, const std::string& name, Vec2 position, Vec2 size, Vec2 pivot) {
    Node* node = parent.AddChild(name);
    node->SetLocalPosition(position);
    node->SetSize(size);
    node->SetPivot(pivot);
    return node;
}

Image* ViewKit::Sprite(Node& parent, const std::string& name, const std::string& sprite, Vec2 position, Vec2 size) {
    // The centre pivot makes position the middle of the picture, unlike a plain Group, whose
    // default pivot is the bottom-left corner.
    Node* node = Group(parent, name, position, size, kCentre);
    return node->AddComponent<Image>(sprite);
}

Image* ViewKit::Sprite(Node& parent, const std::string& name, const std::string& sprite, Vec2 size) {
    return Sprite(parent, name, sprite, {}, size);
}

Image* ViewKit::Tint(Node& parent, const std::string& name, Color color, Vec2 position, Vec2 size) {
    Image* image = Sprite(parent, name, "", position, size);
    image->color = color;
    return image;
}

Image* ViewKit::Tint(Node& parent, const std::string& name, Color color, Vec2 size) {
    return Tint(parent, name, color, {}, size);
}

Text* ViewKit::Label(Node& parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                     float fontSize, Color color, TextAlignment alignment) {
    Node* node = Group(parent, name, position, size, kCentre);
    Text* label = node->AddComponent<Text>(text);
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    return label;
}

Text* ViewKit::Label(Node& parent, const std::string& name, const std::string& text, Vec2 size, float fontSize,
                     Color color, TextAlignment alignment) {
    return Label(parent, name, text, {}, size, fontSize, color, alignment);
}

Text* ViewKit::OutlinedLabel(Node& parent, const std::string& name, const std::string& text, Vec2 position,
                             Vec2 size, float fontSize, TextAlignment alignment) {
    Text* label = Label(parent, name, text, position, size, fontSize, Palette::kWhite, alignment);
    label->outlineColor = Palette::kOutline;
    return label;
}

Text* ViewKit::OutlinedLabel(Node& parent, const std::string& name, const std::string& text, Vec2 size,
                             float fontSize, TextAlignment alignment) {
    return OutlinedLabel(parent, name, text, {}, size, fontSize, alignment);
}

Button* ViewKit::PushButton(Node& parent, const std::string& name, const std::string& sprite, Vec2 position,
                            Vec2 size, const std::string& label, float fontSize) {
    Image* picture = Sprite(parent, name, sprite, position, size);
    if (!label.empty()) {
        // The text box is 24 units narrower than the button, 12 on each side, and sits 4 above its
        // centre: a 300 by 112 button gets a 276 by 112 label.
        OutlinedLabel(*picture->node(), "Label", label, {0.0f, 4.0f}, {size.x - 24.0f, size.y}, fontSize);
    }
    return picture->node()->AddComponent<Button>();
}

Button* ViewKit::PushButton(Node& parent, const std::string& name, const std::string& sprite, Vec2 size,
                            std::string_view label, float fontSize) {
    // The explicit std::string is what selects the overload with a position; a string_view does
    // not convert to it by itself.
    return PushButton(parent, name, sprite, {}, size, std::string(label), fontSize);
}

Button* ViewKit::IconButton(Node& parent, const std::string& name, const std::string& icon, Vec2 position,
                            float diameter, const std::string& caption) {
    Button* button = PushButton(parent, name, "ui/button_round", position, {diameter, diameter});
    Sprite(*button->node(), "Icon", icon, {0.0f, 2.0f}, {diameter * 0.62f, diameter * 0.62f});
    if (!caption.empty()) {
        // With a diameter of 100 the caption's centre lies at y = -72. The box is 44 high, so its
        // top is at -50, just touching the button's lower edge.
        OutlinedLabel(*button->node(), "Caption", caption, {0.0f, -diameter * 0.5f - 22.0f}, {diameter + 60.0f, 44.0f},
                      30.0f);
    }
    return button;
}

Node* ViewKit::Figure(Node& parent, const std::string& name, const std::string& figure, const std::string& animation,
                      Vec2 position, Vec2 size) {
    Image* rig = Sprite(parent, name, "figures/" + figure, position, size);
    // Replaces the centre pivot that Sprite has set, so it has to come after it. A figure 200 high
    // at y = 0 now spans 0 to 200 instead of -100 to 100.
    rig->node()->SetPivot(kFeet);
    Animator* animator = rig->node()->AddComponent<Animator>();
    animator->Play(animation);
    return rig->node();
}
