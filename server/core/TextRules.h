#pragma once

#include <cstddef>
#include <string_view>

namespace qf::server {

// Checks on text that arrives from outside: well-formed UTF-8, lengths in characters, no control characters.
class TextRules {
public:
    // Well-formed UTF-8 (no overlong forms, no surrogates).
    static bool IsUtf8(std::string_view text);
    // Number of characters (code points) of well-formed UTF-8.
    static size_t Length(std::string_view text);
    // Well-formed UTF-8 of min to max characters without control characters.
    static bool IsPlainText(std::string_view text, size_t min, size_t max);
    // A database key: 1 to 128 bytes of UTF-8 without / . # $ [ ] or control characters.
    static bool IsKey(std::string_view key);
};

}  // namespace qf::server
