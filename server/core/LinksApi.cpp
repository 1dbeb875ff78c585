/*
 * Creates short links, redirects those who follow them, and renders the game's web page. Create
 * validates a link and stores it in the links table under a random code; Follow looks that code up
 * and answers with a redirect whose HTML carries the preview tags. Page does not use that table
 * and shows the world total instead. Both pages begin with PageStart and pass stored or
 * caller-supplied text through EscapeHtml, since titles and descriptions come from players.
 */
#include "server/core/LinksApi.h"

#include "server/core/Crypto.h"
#include "server/core/JsonBody.h"
#include "server/core/Reply.h"
#include "server/core/TextRules.h"
#include "server/core/Url.h"
#include "server/storage/WorldTotal.h"

namespace qf::server {
namespace {

constexpr size_t kUnguessableCode = 24;
constexpr size_t kShortCode = 8;
constexpr size_t kMaxText = 512;

// The game's colours, so a shared link lands on a page that looks like the game.
const char* const kPageStyle =
    "<style>\n"
    "body{margin:0;min-height:100vh;display:flex;flex-direction:column;align-items:center;justify-content:center;"
    "font-family:'DejaVu Sans',Verdana,sans-serif;color:#4a2e14;text-align:center;"
    "background:linear-gradient(#8fd3f4 0%,#c6eaf9 60%,#7cc24a 60%,#5a9a34 100%)}\n"
    "h1{font-size:3.2em;margin:.2em;color:#f6b81e;text-shadow:0 3px 0 #7a4a1c,0 0 12px #fff}\n"
    "#world-total{font-size:1.4em;background:#fff6df;border:4px solid #b0742e;border-radius:24px;"
    "padding:.6em 1.2em;margin:.6em}\n"
    "#open{display:inline-block;margin-top:.6em;padding:.7em 2em;border-radius:40px;background:#5dbb3a;"
    "color:#fff;font-weight:bold;font-size:1.3em;text-decoration:none;box-shadow:0 5px 0 #3c7f24}\n"
    "</style>\n";

}  // namespace

// Escapes title itself, so callers pass it raw; escaping it beforehand would show entities in the
// browser's title bar.
std::string LinksApi::PageStart(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           EscapeHtml(title) + "</title>\n" + kPageStyle;
}

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again: a<b becomes a&lt;b. The output is never shorter than the input, which makes the reserved
// size a lower bound.
std::string LinksApi::EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

Response LinksApi::Create(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body) {
    const std::string* link = JsonBody::Text(body, "link");
    std::string pagePrefix = ctx.settings.publicUrl + "/play?";
    if (!link || link->rfind(pagePrefix, 0) != 0 || !TextRules::IsPlainText(*link, 1, 1024)) {
        return Reply::Error(400, "only links to the game's web page (" + pagePrefix + "...) are shortened");
    }
    // Everything after the prefix has to be a single key: /play?abc gives abc, and a link with
    // further parameters passes only if IsKey accepts the whole decoded remainder.
    auto referrer = Url::Decode(link->substr(pagePrefix.size()), false);
    if (!referrer || !TextRules::IsKey(*referrer)) {
        return Reply::Error(400, "the link must end with the sharer's uid");
    }
    std::string fields[3];
    const char* names[3] = {"title", "description", "imageUrl"};
    // The three fields are optional and stay empty when absent. A member that is present must be a
    // string, so an explicit null is refused.
    for (int i = 0; i < 3; ++i) {
        if (auto found = body.find(names[i]); found != body.end()) {
            if (!found->is_string() || !TextRules::IsPlainText(found->get_ref<const std::string&>(), 0, kMaxText)) {
                return Reply::Error(400, std::string(names[i]) + " must be text of at most 512 characters");
            }
            fields[i] = found->get<std::string>();
        }
    }
    // An empty imageUrl counts as none. Searching backwards from position 0 can match only at the
    // start, so this is a prefix test.
    if (!fields[2].empty() && fields[2].rfind("https://", 0) != 0 && fields[2].rfind("http://", 0) != 0) {
        return Reply::Error(400, "imageUrl must be an http or https address");
    }
    size_t codeLength = kUnguessableCode;
    if (auto suffix = body.find("suffix"); suffix != body.end()) {
        // A suffix that is not a string, such as 5, equals neither word and so ends in the 400 as
        // well.
        if (*suffix == "short") {
            codeLength = kShortCode;
        } else if (*suffix != "unguessable") {
            return Reply::Error(400, "suffix must be \"unguessable\" or \"short\"");
        }
    }
    return ctx.WriteAs(uid, [&](SqlTransaction& tx) {
        // On a collision the insert changes no row, so the existing link keeps its code and the
        // caller gets a 503. There is one attempt per request, and a short code is likelier to
        // collide than one of the default length.
        std::string code = Crypto::RandomKey(codeLength);
        if (tx.Execute("INSERT INTO links (code, link, title, description, image_url, uid, created) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (code) DO NOTHING",
                       {code, *link, fields[0], fields[1], fields[2], uid, ctx.now}) != 1) {
            return Reply::Error(503, "no free short code was found; try again");
        }
        return Reply::Json(200, {{"shortLink", ctx.settings.publicUrl + "/l/" + code}});
    });
}

Response LinksApi::Follow(const ServiceContext& ctx, const std::string& code) {
    // A malformed code gets the same 404 as an unknown one and never reaches the query.
    if (!TextRules::IsKey(code)) return Reply::Error(404, "no such link");
    return ctx.Transact([&](SqlTransaction& tx) {
        auto rows = tx.Query("SELECT link, title, description, image_url FROM links WHERE code = ?", {code});
        if (rows.empty()) return Reply::Error(404, "no such link");
        std::string link = rows[0].Text(0), title = rows[0].Text(1), description = rows[0].Text(2);
        std::string image = rows[0].Text(3);
        std::string html = PageStart(title.empty() ? "Quillfern" : title);
        html += "<meta property=\"og:title\" content=\"" + EscapeHtml(title) + "\">\n";
        html += "<meta property=\"og:description\" content=\"" + EscapeHtml(description) + "\">\n";
        if (!image.empty()) html += "<meta property=\"og:image\" content=\"" + EscapeHtml(image) + "\">\n";
        html += "<meta property=\"og:url\" content=\"" + EscapeHtml(link) + "\">\n";
        // Repeats the redirect inside the page, for a client that reads the HTML and does not
        // follow the location header.
        html += "<meta http-equiv=\"refresh\" content=\"0; url=" + EscapeHtml(link) + "\">\n</head>\n<body>\n";
        html += "<p><a href=\"" + EscapeHtml(link) + "\">" + EscapeHtml(title.empty() ? link : title) + "</a></p>\n";
        html += "</body>\n</html>\n";
        Response response = Reply::Text(302, html, "text/html; charset=utf-8");
        // A header is not HTML, so the link goes in unescaped; EscapeHtml would turn each & of the
        // address into &amp; and change the target.
        response.headers["location"] = link;
        return response;
    });
}

Response LinksApi::Page(const ServiceContext& ctx, const std::string& rawQuery) {
    auto sharer = Url::Decode(rawQuery, false);
    std::string target = "quillfern://play";
    // The uid is decoded for the check and encoded again for the game's link. A missing or
    // malformed one is dropped without an error, and the page still opens the game.
    if (sharer && TextRules::IsKey(*sharer)) target += "?" + Url::Encode(*sharer);
    return ctx.Transact([&](SqlTransaction& tx) {
        int64_t total = WorldTotal::Read(tx).value_or(0);
        std::string html = PageStart("Quillfern");
        html += "<meta property=\"og:title\" content=\"Quillfern\">\n"
                "<meta property=\"og:description\" content=\"Play Quillfern And Plant Real Trees\">\n"
                "</head>\n<body>\n<h1>Quillfern</h1>\n";
        html += "<p id=\"world-total\"><b>" + std::to_string(total) + "</b> REAL Trees planted by our players</p>\n";
        html += "<p><a id=\"open\" href=\"" + EscapeHtml(target) + "\">Open Quillfern</a></p>\n</body>\n</html>\n";
        return Reply::Text(200, html, "text/html; charset=utf-8");
    });
}

}  // namespace qf::server
