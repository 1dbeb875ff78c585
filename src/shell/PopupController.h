#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Controller.h"

class Button;
class Text;

// A reusable dialog: a header, a message and a row of labelled buttons whose actions the caller
// supplies. Hiding the dialog puts every button slot away.
class PopupController : public Controller {
public:
    // Button labels with their actions, in the order given.
    using ButtonsInfo = std::vector<std::pair<std::string, std::function<void()>>>;

    Text* headerText = nullptr;      // wired by the scene builder
    Text* messageText = nullptr;
    // The button slots; each slot's first child holds its label.
    std::vector<Button*> buttons;

    void SetHeader(const std::string& header);
    void SetMessage(const std::string& message);
    // Every entry is written into the first slot (the dialogs of this game pass one); the slots
    // from the number of entries on are hidden. A click runs the entry's action, if it has one,
    // then hides the dialog.
    void SetButtons(ButtonsInfo buttonsInfo);

    void OnDisable() override;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void RunAction(const std::string& label);

    ButtonsInfo actions;
};
