#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendTransport.h"

// Reading the server's answers, which are outside input: every field is checked before use and a
// bad answer becomes an error message, never an exception.
namespace ProtocolAnswer {

// A JSON request with its content type.
WireRequest Json(std::string method, std::string target, const nlohmann::json& body);

// What went wrong with response, as the caller's error text: the transport's reason, the
// server's "code: message", or "HTTP <status>". Empty for a 2xx answer.
std::string Failure(const WireResponse& response);

// The JSON object of a 2xx answer; false with *error otherwise.
bool Read(const WireResponse& response, nlohmann::json* body, std::string* error);

// Typed fields of an answer object; false when the field is missing or of another type.
bool String(const nlohmann::json& object, const char* key, std::string* out);
bool Integer(const nlohmann::json& object, const char* key, std::int64_t* out);
bool Boolean(const nlohmann::json& object, const char* key, bool* out);

// The error text for an answer whose fields do not fit.
std::string Malformed(const std::string& what);

}  // namespace ProtocolAnswer
