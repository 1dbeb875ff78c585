/*
 * Validates text byte by byte without converting or changing it. IsUtf8 is the base: IsPlainText
 * and IsKey call it first and then scan single bytes, which works because in well-formed UTF-8 a
 * byte below 0x80 is always a whole character. Length relies on the same validity and does not
 * check it.
 */
#include "server/core/TextRules.h"

#include <cstdint>

namespace qf::server {

bool TextRules::IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end: a three-byte lead at index 0 needs index 2, so a
        // text of 2 bytes fails.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // Indexed by the number of continuation bytes: C0 80 decodes to 0, below the 0x80 a
        // two-byte form must reach.
        if (cp < kMinimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

size_t TextRules::Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xc0) != 0x80) ++n;
    }
    return n;
}

bool TextRules::IsPlainText(std::string_view text, size_t min, size_t max) {
    if (!IsUtf8(text)) return false;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    size_t n = Length(text);
    return n >= min && n <= max;
}

bool TextRules::IsKey(std::string_view key) {
    // The size limit counts bytes, so 64 two-byte characters fill it.
    if (key.empty() || key.size() > 128 || !IsUtf8(key)) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']') return false;
    }
    return true;
}

}  // namespace qf::server
