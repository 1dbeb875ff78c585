#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qf::server {

// Percent-encoding of request targets and of links the server writes.
class Url {
public:
    // Decodes %XX escapes (and "+" as a space when plusIsSpace); nullopt on a broken escape.
    static std::optional<std::string> Decode(std::string_view text, bool plusIsSpace);
    // Encodes everything but unreserved characters.
    static std::string Encode(std::string_view text);
    // "a=1&b=2" into a map; nullopt when an escape is broken.
    static std::optional<std::map<std::string, std::string>> ParseQuery(std::string_view query);
};

}  // namespace qf::server
