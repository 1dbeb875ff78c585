#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// An on/off switch; onValueChanged runs with the new value whenever it changes.
class Toggle : public Component {
public:
    Event<bool> onValueChanged;
    bool interactable = true;

    explicit Toggle(bool isOn = false) : Component(true), on(isOn) {}

    bool isOn() const { return on; }
    void SetIsOn(bool value);
    // For showing a saved state without reacting to it.
    void SetIsOnWithoutNotify(bool value) { on = value; }
    // A tap: flips the value when interactable and active in the hierarchy; returns whether it did.
    bool Click();

private:
    bool on;
};
