#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qf::server {

// Parses request bodies: JSON objects only, nesting bounded so that no request can exhaust the stack.
class JsonBody {
public:
    static constexpr int kMaxDepth = 32;

    // Parses body into out; on failure answers false with a message for the caller.
    static bool Parse(std::string_view body, nlohmann::json* out, std::string* error);
    // The text member key of object, or nullptr when it is missing or not text.
    static const std::string* Text(const nlohmann::json& object, const char* key);
};

}  // namespace qf::server
