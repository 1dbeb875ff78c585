#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// A one-line text entry. The input layer edits `text` and calls EndEdit when the player
// confirms or leaves the field.
class InputField : public Component {
public:
    std::string text;
    // Shown while the text is empty.
    std::string placeholder;
    bool interactable = true;
    Event<const std::string&> onEndEdit;

    // Runs the end-of-edit listeners with the current text.
    void EndEdit() { onEndEdit.Invoke(text); }
};
