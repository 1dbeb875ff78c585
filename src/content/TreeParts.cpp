/*
 * Builds the small node groups that the tree's views share and hang under their own parents. The
 * functions keep no state: each makes its nodes through ViewKit and returns the part a caller has
 * to wire. Hints and level-up arrows come out inactive, so they stay unseen until other code
 * activates them.
 */
#include "content/TreeParts.h"

#include <string>

#include "content/Layout.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "world/TapAnimationChecker.h"

// A hint that points down at what to tap; hidden until the guided step shows it.
Node* Hint(Node& parent, const std::string& name, Vec2 position, const std::string& text) {
    Node* hint = ViewKit::Group(parent, name, position, {160.0f, 150.0f}, ViewKit::kCentre);
    Image* arrow = ViewKit::Sprite(*hint, "Arrow", "icons/upgrade", {0.0f, -20.0f}, {80.0f, 80.0f});
    // The same icon is used upright for the level-up arrows, so this half turn is what makes it
    // point down.
    arrow->node()->SetRotation(180.0f);
    ViewKit::OutlinedLabel(*hint, "Text", text, {0.0f, 50.0f}, {200.0f, 50.0f}, 34.0f);
    hint->AddComponent<TapAnimationChecker>()->animation = arrow->node();
    hint->SetActive(false);
    return hint;
}

// A level button: the upgrade arrow and the level number.
Text* LevelButton(Node& parent, Vec2 position) {
    Button* button = ViewKit::PushButton(parent, "LevelButton", "ui/button_green", position, {176.0f, 74.0f});
    ViewKit::Sprite(*button->node(), "Icon", "icons/level_up", {-50.0f, 2.0f}, {46.0f, 46.0f});
    ViewKit::OutlinedLabel(*button->node(), "Caption", "LV", {8.0f, 16.0f}, {60.0f, 30.0f}, 22.0f);
    // The number is separate from the fixed caption, so a caller can change it alone.
    return ViewKit::OutlinedLabel(*button->node(), "Level", "1", {26.0f, -6.0f}, {100.0f, 50.0f}, 40.0f);
}

Node* Marker(Node& parent, const std::string& name, Vec2 position) {
    return ViewKit::Group(parent, name, position, {}, ViewKit::kCentre);
}

LevelUpArrows BuildLevelUpArrows(Node& button) {
    LevelUpArrows arrows{};
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        // For three arrows x is -40, 0 and 40, centred on the button; another count would need a
        // new start.
        Vec2 place{-40.0f + 40.0f * static_cast<float>(i), 52.0f};
        Image* arrow = ViewKit::Sprite(button, "LevelUp" + std::to_string(i), "icons/upgrade", place, {36.0f, 36.0f});
        arrow->node()->SetActive(false);
        arrows[i] = arrow->node();
    }
    return arrows;
}
