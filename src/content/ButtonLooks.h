#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Color.h"

class Button;
class ButtonEnableDisable;
class Clock;
class GetItFreeButton;
class Node;
class PreferenceStore;
class Text;

// The look every buy and claim button of the game takes when it cannot act now.
constexpr const char* kDisabledButton = "ui/button_grey";
constexpr Color kDisabledLabel{0.86f, 0.86f, 0.86f, 1.0f};

// Gives a button its picture and its labels' white, or the grey look; the look never stops a press.
ButtonEnableDisable* EnableDisableLooks(Button& button, const std::string& enabledSprite,
                                        const std::vector<Text*>& labels);

// What a "Get It Free" button is: how long it stays closed after a claim, where the start of that
// is stored, and what a claim does.
struct FreeClaim {
    int cooldownSeconds = 0;
    std::string key;
    std::function<void()> action;
};

// The cool-down of a "Get It Free" button whose look is `look`, made on `service`: a node that is
// always shown, so that a running cool-down is restored at start even while the button's panel is
// closed. The button's label is its child "Label".
GetItFreeButton* FreeClaimCooldown(Node& service, const std::string& name, Button& button, ButtonEnableDisable& look,
                                   FreeClaim claim, PreferenceStore* store, const Clock* clock);
