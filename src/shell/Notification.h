#pragma once

#include <functional>
#include <string>

#include "platform/engine/Singleton.h"

class Node;
class Text;

// The scene's one voice for short messages: a warning line, and the yes/no question asked before
// honey crystals are spent. The first instance is the shared one; a later copy removes itself.
class Notification : public Singleton<Notification> {
public:
    Node* warningPopup = nullptr;   // wired by the scene builder
    Text* warning = nullptr;
    Node* confirmPopup = nullptr;
    Text* confirm = nullptr;
    // Run when the player confirms; only the latest question's action is kept.
    std::function<void()> done;

    void Awake() override;

    // Shows the warning line; hiding it first restarts the panel's entrance when one is showing.
    void Warning(const std::string& text);
    // Asks the question; `action` runs if the player answers yes.
    void Confirm(std::function<void()> action, const std::string& text);
    // The Yes button.
    void Apply();
    // Drops the pending action and closes the question.
    void Cancel();
    // The No button's report; closing is Cancel's.
    void TrackNo();
    // The close button's report.
    void ClosePopupEventTrack();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
