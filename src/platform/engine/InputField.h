#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// A one-line text entry. The input layer edits `text` and calls EndEdit when the player
// confirms or leaves the field.
class InputField : public Component {
public:
    InputField() : Component(true) {}
    std::string text;
    // Shown while the text is empty.
    std::string placeholder;
    bool interactable = true;
    // A secret such as a password: drawn as one dot per character, never as its text.
    bool masked = false;
    Event<const std::string&> onEndEdit;

    // Puts the typing into this field from the input layer's next frame, as a tap on it would: a
    // field that opens for the player to type in asks for it.
    void RequestFocus() { requestedAs = ++focusRequests; }
    // Requests made by every field so far, so that the input layer looks for the one asking only
    // when there is one; and the number of this field's latest request.
    static inline std::uint64_t focusRequests = 0;
    std::uint64_t requestedAs = 0;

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
