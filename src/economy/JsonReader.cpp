/*
 * Keeps the first fault together with the path where it arose, and brings JSON numbers into a form
 * that a range check can test without overflow. The path is the stack that Scope objects push and
 * pop, so Fail must run while the scopes of the faulty value still live.
 */
#include "economy/JsonReader.h"

#include <limits>

bool JsonReader::Fail(const std::string& problem) {
    if (error_.empty()) {
        error_ = path_.empty() ? problem : PathText() + separator_ + problem;
    }
    return false;
}

const nlohmann::json* JsonReader::Find(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> JsonReader::WholeNumber(const nlohmann::json& value) {
    constexpr auto kIntMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (value.is_number_unsigned()) {
        std::uint64_t number = value.get<std::uint64_t>();
        // A very large unsigned value would turn negative in the cast, so anything above
        // 2147483647 becomes 2147483648, which Within32Bits still refuses.
        return number > kIntMax ? static_cast<std::int64_t>(kIntMax) + 1 : static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    return std::nullopt;
}

bool JsonReader::Within32Bits(std::int64_t number) {
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

std::string JsonReader::PathText() const {
    std::string text;
    for (const Segment& segment : path_) {
        if (segment.key != nullptr) {
            if (!text.empty()) {
                text += '.';
            }
            text += segment.key;
        } else {
            text += '[' + std::to_string(segment.index) + ']';
        }
    }
    return text;
}
