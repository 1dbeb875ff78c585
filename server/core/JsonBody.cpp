/*
 * Turns a request body into a JSON object, or into an error message for the reply. The order is a
 * nesting scan over the raw bytes, the UTF-8 check, the parse, then the demand for an object at
 * the top.
 */
#include "server/core/JsonBody.h"

#include "server/core/TextRules.h"

namespace qf::server {
namespace {

// Brackets inside strings are skipped, so {"a":"[["} has depth 1 while {"a":[[]]} has depth 3.
int NestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

bool JsonBody::Parse(std::string_view body, nlohmann::json* out, std::string* error) {
    if (NestingDepth(body) > kMaxDepth) {
        *error = "the body nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if (!TextRules::IsUtf8(body)) {
        *error = "the body is not UTF-8 text";
        return false;
    }
    *out = nlohmann::json::parse(body, nullptr, false);
    // With exceptions turned off in the call above, a syntax error shows up only as a discarded
    // value.
    if (out->is_discarded()) {
        *error = "the body is not valid JSON";
        return false;
    }
    if (!out->is_object()) {
        *error = "the body must be a JSON object";
        return false;
    }
    return true;
}

const std::string* JsonBody::Text(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    // The pointer leads into object, so it must not outlive object or a change to that member.
    return found->get_ptr<const std::string*>();
}

}  // namespace qf::server
