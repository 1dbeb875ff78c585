/*
 * Builds page addresses and shows a page in the browser or from the text shipped with the game.
 * Open tries the address first and hands over to Show when it is empty or does not open. Show
 * activates the wanted entry's view inside the shared popup, and shownPage reads the answer back
 * from the active flags instead of a separate record.
 */
#include "shell/PageViewer.h"

#include <algorithm>

#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"
#include "platform/system/SystemServices.h"
#include "shell/SoundManager.h"

std::string PageViewer::Address(const std::string& serverAddress, const std::string& page) {
    if (serverAddress.empty()) {
        return "";
    }
    std::string base = serverAddress;
    // Trailing slashes go first so that the join adds exactly one: "host//" with "terms" gives
    // "host/terms".
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/" + page;
}

void PageViewer::Open(const std::string& url, const std::string& page) {
    if (!url.empty()) {
        if (system != nullptr && system->OpenUrl(url)) {
            return;
        }
        Log::Get().warn("Could not open {0}; showing the copy of the page kept in the game", url);
    }
    Show(page);
}

void PageViewer::Show(const std::string& page) {
    auto wanted = std::find_if(pages.begin(), pages.end(), [&](const Page& entry) { return entry.name == page; });
    if (wanted == pages.end()) {
        Log::Get().error("The game has no page \"{0}\"", page);
        return;
    }
    for (const Page& entry : pages) {
        if (entry.view != nullptr) {
            entry.view->node()->SetActive(&entry == &*wanted);
        }
    }
    if (wanted->view != nullptr) {
        wanted->view->verticalNormalizedPosition = 1.0f;
    }
    if (titleText != nullptr) {
        GameUtilities::String::ToText(*titleText, wanted->title);
    }
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Popup");
    }
    if (popup != nullptr) {
        popup->SetActive(true);
    }
}

void PageViewer::Close() {
    if (popup != nullptr) {
        popup->SetActive(false);
    }
}

std::string PageViewer::shownPage() const {
    // Close hides only the popup and leaves the page's view active, so without this check the last
    // page would still be reported after closing.
    if (popup == nullptr || !popup->activeInHierarchy()) {
        return "";
    }
    for (const Page& entry : pages) {
        if (entry.view != nullptr && entry.view->node()->activeSelf()) {
            return entry.name;
        }
    }
    return "";
}

void PageViewer::RequiredFields(Wiring& wiring) const {
    // std::all_of is true for an empty list, so a viewer with no pages has to be ruled out
    // separately.
    bool everyView = !pages.empty() && std::all_of(pages.begin(), pages.end(), [](const Page& page) { return page.view != nullptr; });
    wiring.Need("popup", popup).Need("titleText", titleText).Need("pages", everyView).Need("system", system);
}
