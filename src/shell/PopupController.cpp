/*
 * Fills a reusable dialog with texts and button actions, keeping the actions until the next
 * SetButtons. A click looks its action up by label in the stored list, runs it, and the dialog's
 * node is then hidden. OnDisable hides the slots too, so a dialog shown again needs SetButtons to
 * bring its button back.
 */
#include "shell/PopupController.h"

#include <algorithm>

#include "economy/GameUtilities.h"
#include "platform/engine/Button.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"

void PopupController::SetHeader(const std::string& header) {
    if (headerText != nullptr) {
        GameUtilities::String::ToText(*headerText, header);
    }
}

void PopupController::SetMessage(const std::string& message) {
    if (messageText != nullptr) {
        GameUtilities::String::ToText(*messageText, message);
    }
}

void PopupController::SetButtons(ButtonsInfo buttonsInfo) {
    actions = std::move(buttonsInfo);
    Button* slot = buttons.empty() ? nullptr : buttons.front();
    for (const auto& [label, action] : actions) {
        if (slot == nullptr) {
            break;
        }
        slot->node()->SetActive(true);
        if (Node* labelNode = slot->node()->GetChild(0)) {
            if (Text* text = labelNode->GetComponent<Text>()) {
                GameUtilities::String::ToText(*text, label);
            }
        }
        // Drops the handlers of earlier calls, which would otherwise still run when the slot is
        // reused.
        slot->onClick.Clear();
        slot->onClick.Subscribe(*this, [this, key = label] { RunAction(key); });
        slot->onClick.Subscribe(*this, [this] { node()->SetActive(false); });
    }
    // With one entry and three slots this hides slots 1 and 2; with no entries it hides them all.
    for (std::size_t i = actions.size(); i < buttons.size(); ++i) {
        if (buttons[i] != nullptr) {
            buttons[i]->node()->SetActive(false);
        }
    }
}

void PopupController::OnDisable() {
    for (Button* slot : buttons) {
        if (slot != nullptr) {
            slot->node()->SetActive(false);
        }
    }
}

void PopupController::RunAction(const std::string& label) {
    // The first entry with the label wins. A label no longer in the list, or one with an empty
    // function, does nothing.
    auto entry = std::find_if(actions.begin(), actions.end(), [&](const auto& item) { return item.first == label; });
    if (entry != actions.end() && entry->second) {
        // A copy: the action may set new buttons and so replace the list it came from.
        std::function<void()> action = entry->second;
        action();
    }
}

void PopupController::RequiredFields(Wiring& wiring) const {
    wiring.Need("headerText", headerText).Need("messageText", messageText).Need("buttons", !buttons.empty());
}
