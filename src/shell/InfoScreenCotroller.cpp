/*
 * Puts the information screen into its resting state on waking, announces each showing, and sends
 * both link buttons through one route. The clicks end in Open, which prefers the page viewer and
 * otherwise asks the system to open the address. ClosePopup only reports the event and hides
 * nothing itself.
 */
#include "shell/InfoScreenCotroller.h"

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/system/SystemServices.h"
#include "shell/PageViewer.h"
#include "shell/Tracking.h"

namespace {
constexpr const char* kScreen = "InfoScreenPopup";
}  // namespace

void InfoScreenCotroller::Awake() { OnVideoEnded(); }

void InfoScreenCotroller::OnEnable() {
    onShown.Invoke();
    Tracking::Instance().ScreenVisit(kScreen, "Info");
}

void InfoScreenCotroller::OnVideoEnded() {
    if (PlayButton != nullptr) {
        PlayButton->SetActive(true);
    }
    if (rawImage != nullptr) {
        rawImage->SetActive(false);
    }
    if (BigTreeIcon != nullptr) {
        BigTreeIcon->SetActive(true);
    }
}

void InfoScreenCotroller::ClickOnVisitUs() { Open(visitUsUrl, "about"); }

void InfoScreenCotroller::ClickOnOneTreePlanted() { Open(treePartnerUrl, "partner"); }

void InfoScreenCotroller::ClosePopup() { Tracking::Instance().InteractionEvent("ClosePopup", kScreen); }

void InfoScreenCotroller::Open(const std::string& url, const std::string& page) {
    // The viewer is handed even an empty address, because it then shows the page by name. Without
    // a viewer the page name goes unused, and a failed opening leaves only a log line.
    if (pages != nullptr) {
        pages->Open(url, page);
    } else if (system == nullptr || !system->OpenUrl(url)) {
        Log::Get().warn("Could not open {0}", url);
    }
}

void InfoScreenCotroller::RequiredFields(Wiring& wiring) const {
    wiring.Need("PlayButton", PlayButton).Need("rawImage", rawImage).Need("BigTreeIcon", BigTreeIcon).Need("system", system).Need("pages", pages);
}
