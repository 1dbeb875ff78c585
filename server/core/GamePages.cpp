/*
 * Builds the fixed HTML pages listed in kPages. Page matches the path exactly, fetches the plain
 * text through Text, splits it with Paragraphs and wraps each escaped piece in a p element,
 * followed by links to every page in the table.
 */
#include "server/core/GamePages.h"

#include <vector>

#include "server/core/LinksApi.h"
#include "server/core/Reply.h"

namespace qf::server {
namespace {

struct PageEntry {
    const char* path;
    const char* name;
    const char* title;
};
// This table drives both the lookup and the navigation bar, so a new row adds a route and a link
// at once. Text must know its name, or the page answers 404.
constexpr PageEntry kPages[] = {
    {"/privacy", "privacy", "Privacy Policy"},
    {"/terms", "terms", "Terms of Use"},
    {"/about", "about", "About Us"},
    {"/partner", "partner", "Our Tree Partner"},
};

// A long text reads on a card of the game's paper, not centred over the sky.
const char* const kTextStyle =
    "<style>\n"
    "body{justify-content:flex-start;padding:1em}\n"
    "main{max-width:42em;text-align:left;line-height:1.5;background:#fff6df;border:4px solid #b0742e;"
    "border-radius:24px;padding:1em 2em;margin-bottom:2em}\n"
    "nav a{color:#4a2e14;margin:0 .6em}\n"
    "</style>\n";

// The views point into text, which must outlive them. For "A\n\n\nB" the gap is at 1 and the next
// piece starts at 3 as "\nB"; trimming makes it "B".
std::vector<std::string_view> Paragraphs(std::string_view text) {
    std::vector<std::string_view> paragraphs;
    size_t start = 0;
    while (start < text.size()) {
        size_t gap = text.find("\n\n", start);
        std::string_view piece = text.substr(start, gap == std::string_view::npos ? std::string_view::npos : gap - start);
        while (!piece.empty() && (piece.front() == '\n' || piece.front() == '\r' || piece.front() == ' ')) {
            piece.remove_prefix(1);
        }
        while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r' || piece.back() == ' ')) {
            piece.remove_suffix(1);
        }
        // Four newlines in a row yield an empty piece, which is dropped.
        if (!piece.empty()) paragraphs.push_back(piece);
        if (gap == std::string_view::npos) break;
        start = gap + 2;
    }
    return paragraphs;
}

}  // namespace

std::optional<Response> GamePages::Page(const std::string& path) {
    for (const PageEntry& page : kPages) {
        if (path != page.path) continue;
        auto text = Text(page.name);
        // A listed path without text answers 404, while an unlisted path gives nullopt so that the
        // caller can go on looking.
        if (!text) return Reply::Error(404, "this page is not part of this server");
        std::string html = LinksApi::PageStart(page.title) + kTextStyle + "</head>\n<body>\n<h1>" +
                           LinksApi::EscapeHtml(page.title) + "</h1>\n<main>\n";
        for (std::string_view paragraph : Paragraphs(*text)) {
            html += "<p>" + LinksApi::EscapeHtml(std::string(paragraph)) + "</p>\n";
        }
        html += "</main>\n<nav>";
        for (const PageEntry& other : kPages) {
            // Path and title go in unescaped, so kPages must hold no characters special to HTML.
            html += "<a href=\"" + std::string(other.path) + "\">" + other.title + "</a>";
        }
        html += "</nav>\n</body>\n</html>\n";
        return Reply::Text(200, html, "text/html; charset=utf-8");
    }
    return std::nullopt;
}

}  // namespace qf::server
