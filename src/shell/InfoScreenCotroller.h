#pragma once

#include <string>

#include "platform/engine/Controller.h"
#include "platform/engine/Event.h"

class Node;
class PageViewer;
class SystemServices;

// The information screen about the real-tree programme. This build has no video player, so the
// screen opens as the end of the video leaves it: the big tree icon and the play button showing,
// the video surface hidden.
class InfoScreenCotroller : public Controller {
public:
    Node* PlayButton = nullptr;     // wired by the scene builder
    Node* rawImage = nullptr;
    Node* BigTreeIcon = nullptr;
    SystemServices* system = nullptr;
    // The about and partner pages' addresses on the server; empty with none, and the pages show
    // in the game.
    std::string visitUsUrl;
    std::string treePartnerUrl;
    PageViewer* pages = nullptr;
    // Raised each time the screen is shown, before the visit is reported: the world total refreshes.
    Event<> onShown;

    void Awake() override;
    // The screen is shown: refresh the world total and report the visit.
    void OnEnable() override;

    // The end-of-video notice.
    void OnVideoEnded();
    void ClickOnVisitUs();
    void ClickOnOneTreePlanted();
    void ClosePopup();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void Open(const std::string& url, const std::string& page);
};
