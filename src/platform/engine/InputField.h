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
    // A secret such as a password: drawn as one dot per character, never as its text.
    bool masked = false;
    Event<const std::string&> onEndEdit;

    // Runs the end-of-edit listeners with the current text.
    void EndEdit() { onEndEdit.Invoke(text); }

    // What the player sees of the text: the text, or a dot per character when masked.
    std::string shownText() const {
        if (!masked) {
            return text;
        }
        std::string dots;
        for (unsigned char byte : text) {
            if ((byte & 0xC0) != 0x80) {
                dots += "\u2022";
            }
        }
        return dots;
    }
};
