#pragma once

#include <string>
#include <vector>

#include "platform/engine/Controller.h"

class Node;
class ScrollArea;
class SystemServices;
class Text;

// The game's own pages (privacy, terms, about, partner). Played against a server, a page opens in
// the browser from that server; with none, or when no browser opens, the text shipped with the
// game shows in a scrollable popup, from its top.
class PageViewer : public Controller {
public:
    // One page: its name (also the last part of its address), its title, and its shipped text's
    // view, a scroll area over that text.
    struct Page {
        std::string name;
        std::string title;
        ScrollArea* view = nullptr;
    };

    Node* popup = nullptr;          // wired by the scene builder
    Text* titleText = nullptr;
    std::vector<Page> pages;
    SystemServices* system = nullptr;

    // The page's address on a server: "" when there is none (serverAddress empty).
    static std::string Address(const std::string& serverAddress, const std::string& page);
    // Opens url in the browser; when url is empty or the browser does not open, shows the page.
    void Open(const std::string& url, const std::string& page);
    // Shows the shipped text of the page from its top; an unknown name is logged and shows nothing.
    void Show(const std::string& page);
    void Close();
    // The name of the page showing, "" when the popup is closed.
    std::string shownPage() const;

protected:
    void RequiredFields(Wiring& wiring) const override;
};
