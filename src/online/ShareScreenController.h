#pragma once

#include "platform/engine/Controller.h"

class Node;
class PreferenceStore;
class Text;

// The share popup: the player's tree coins and real trees, a share button and a copy button.
// It sits on the popup's node and fills its texts each time the popup is shown.
class ShareScreenController : public Controller {
public:
    // Wired by the scene builder.
    Text* treeCoinText = nullptr;
    Text* realTreePlantedText = nullptr;
    // The line about real trees planted; hidden while the player has no tree coin.
    Node* Header = nullptr;
    PreferenceStore* store = nullptr;

    void OnEnable() override;

    void ShowPopup();
    void ClosePopup();
    void ClickOnCopyLink();
    void TrackShareButtonEvent();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
