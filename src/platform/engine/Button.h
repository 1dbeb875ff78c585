#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// A pressable area: the input layer (or a test) calls Click when the player taps it.
class Button : public Component {
public:
    Button() : Component(true) {}
    Event<> onClick;
    // False ignores presses.
    bool interactable = true;

    // Runs the click listeners when the button is interactable and its node is active in the
    // hierarchy; returns whether they ran.
    bool Click();
};
