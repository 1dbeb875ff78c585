/*
 * Changes a switch's state; taps and code share one setter, which notifies only when the value
 * differs.
 */
#include "platform/engine/Toggle.h"

#include "platform/engine/Node.h"

void Toggle::SetIsOn(bool value) {
    if (on == value) {
        return;
    }
    // Stored before the event, so listeners reading isOn() see the new value.
    on = value;
    onValueChanged.Invoke(value);
}

bool Toggle::Click() {
    if (!interactable || node() == nullptr || !node()->activeInHierarchy()) {
        return false;
    }
    SetIsOn(!on);
    return true;
}
