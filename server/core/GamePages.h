#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/core/Response.h"

namespace qf::server {

// The game's own pages, served in the game's colours at /privacy, /terms, /about and /partner:
// the same text the game shows when it has no server.
class GamePages {
public:
    // The page of that path ("/privacy"...), or nothing for a path that is not one of them.
    static std::optional<Response> Page(const std::string& path);
    // The shipped text of a page by name ("privacy"), paragraphs parted by blank lines.
    static std::optional<std::string_view> Text(std::string_view name);
};

}  // namespace qf::server
