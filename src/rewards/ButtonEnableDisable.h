#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

class Image;
class Node;
class Text;

// The enabled and disabled look of a button: its pictures, its text colours and a shine. Only the
// look changes: a button in its disabled look still takes presses, so the action behind it checks
// its own condition again. The pressed picture follows the picture shown (the renderer draws
// "<picture>_pressed" when that art exists), so it needs no list of its own.
class ButtonEnableDisable : public Component {
public:
    // A picture of the button and what it shows in each look.
    struct ImageData {
        Image* buttonImage = nullptr;
        std::string enable;
        std::string disable;
    };
    // A text of the button and its colour in each look.
    struct TextData {
        Text* buttonText = nullptr;
        Color enable;
        Color disable;
    };

    std::vector<ImageData> imageDatas;
    std::vector<TextData> textDatas;
    // Optional: a shine on the button, shown with the disabled look.
    Node* shine = nullptr;

    void EnableButton();
    void DisableButton();

private:
    void Apply(bool enable);
};
