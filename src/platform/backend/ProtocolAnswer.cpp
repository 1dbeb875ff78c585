/*
 * Builds the JSON requests and judges the answers that the protocol services share. Read asks
 * Failure first and takes a body as a result only from a 2xx answer; the field readers then pick
 * typed values out of the object it delivers. Problems travel as text, with empty text for
 * success, and nothing here keeps state between calls.
 */
#include "platform/backend/ProtocolAnswer.h"

namespace ProtocolAnswer {

WireRequest Json(std::string method, std::string target, const nlohmann::json& body) {
    WireRequest request;
    request.method = std::move(method);
    request.target = std::move(target);
    request.headers["content-type"] = "application/json";
    request.body = body.dump();
    return request;
}

std::string Failure(const WireResponse& response) {
    if (!response.error.empty()) return response.error;
    if (response.status >= 200 && response.status < 300) return "";
    // With exceptions switched off, a body that is not JSON parses to a discarded value, which is
    // no object and falls through to the status text: a 502 with an HTML page gives "HTTP 502".
    nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    if (body.is_object()) {
        auto error = body.find("error");
        if (error != body.end() && error->is_object()) {
            std::string code;
            std::string message;
            String(*error, "code", &code);
            String(*error, "message", &message);
            if (!code.empty()) return message.empty() ? code : code + ": " + message;
        }
    }
    return "HTTP " + std::to_string(response.status);
}

bool Read(const WireResponse& response, nlohmann::json* body, std::string* error) {
    std::string failure = Failure(response);
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    *body = nlohmann::json::parse(response.body, nullptr, false);
    if (!body->is_object()) {
        *error = Malformed("the answer is not a JSON object");
        return false;
    }
    return true;
}

// Leaves out untouched on failure, which lets Failure and AdoptSession read optional fields
// without testing the result.
bool String(const nlohmann::json& object, const char* key, std::string* out) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    *out = found->get<std::string>();
    return true;
}

// A number written with a fraction, such as 3.0, is parsed as a float and refused.
bool Integer(const nlohmann::json& object, const char* key, std::int64_t* out) {
    auto found = object.find(key);
    if (found == object.end()) return false;
    if (found->is_number_integer()) {
        *out = found->get<std::int64_t>();
        return true;
    }
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= INT64_MAX) {
        *out = static_cast<std::int64_t>(found->get<std::uint64_t>());
        return true;
    }
    return false;
}

bool Boolean(const nlohmann::json& object, const char* key, bool* out) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) return false;
    *out = found->get<bool>();
    return true;
}

std::string Malformed(const std::string& what) {
    return "bad answer from the backend: " + what;
}

}  // namespace ProtocolAnswer
