/*
 * Converts a column to the type the reader asks for, whichever alternative the variant holds. The
 * three getters ask IsNull first, so past that check the index is valid and the value is a number
 * or text.
 */
#include "server/storage/SqlRow.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace qf::server {

bool SqlRow::IsNull(size_t i) const {
    // An index past the end counts as NULL, so the getters answer their defaults there.
    return i >= values.size() || std::holds_alternative<std::monostate>(values[i]);
}

int64_t SqlRow::Int(size_t i) const {
    if (IsNull(i)) return 0;
    const SqlValue& v = values[i];
    if (const auto* n = std::get_if<int64_t>(&v)) return *n;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    const std::string& text = std::get<std::string>(v);
    int64_t out = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The integer parse must use up the whole text: "12.900" stops at the dot and goes through
    // double, giving 12, while plain digits keep all 64 bits.
    if (ec != std::errc() || end != text.data() + text.size()) {
        // Sums come back as numeric text such as "12.000" from PostgreSQL.
        return static_cast<int64_t>(std::strtod(text.c_str(), nullptr));
    }
    return out;
}

double SqlRow::Double(size_t i) const {
    if (IsNull(i)) return 0.0;
    const SqlValue& v = values[i];
    if (const auto* n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::strtod(std::get<std::string>(v).c_str(), nullptr);
}

std::string SqlRow::Text(size_t i) const {
    if (IsNull(i)) return {};
    const SqlValue& v = values[i];
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(v));
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace qf::server
