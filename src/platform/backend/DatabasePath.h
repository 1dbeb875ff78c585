#pragma once

#include <string>
#include <string_view>

// Database paths on the wire. Keys come from players (a referrer id in a link, a uid), so each is
// checked and percent-encoded: a key can never reach another node or change the query.
namespace DatabasePath {

// A key of 1 to 128 bytes without . # $ [ ] / or control characters.
bool IsKey(std::string_view key);

// The request target "/v1/db/<encoded path>" for a path of keys joined by "/"; false with *error
// naming the bad key otherwise.
bool Target(const std::string& path, std::string* target, std::string* error);

// Percent-encodes everything but letters, digits and - _ . ~
std::string Encode(std::string_view text);

}  // namespace DatabasePath
