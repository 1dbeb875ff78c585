#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/core/ServiceContext.h"

namespace qf::server {

// Short links to the game's web page, their redirects with preview tags, and the web page itself.
class LinksApi {
public:
    static Response Create(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body);
    // GET /l/<code>.
    static Response Follow(const ServiceContext& ctx, const std::string& code);
    // GET /play?<uid>: the world tree total and a link that opens the game.
    static Response Page(const ServiceContext& ctx, const std::string& rawQuery);
    // Escapes text for HTML element content and quoted attributes.
    static std::string EscapeHtml(const std::string& text);
    // The head of a page in the game's colours, up to its title and style; the caller closes the head.
    static std::string PageStart(const std::string& title);
};

}  // namespace qf::server
