/*
 * Builds Response values for the API classes. Error and RateLimited both wrap ErrorObject and go
 * out through Json, so the error shape and its codes are defined in one place.
 */
#include "server/core/Reply.h"

namespace qf::server {
namespace {

// Statuses without a case fall back by class: 502 gives "internal", 418 gives "bad_request".
const char* CodeOf(int status) {
    switch (status) {
    case 400: return "bad_request";
    case 401: return "unauthenticated";
    case 403: return "permission_denied";
    case 404: return "not_found";
    case 405: return "bad_request";
    case 409: return "conflict";
    case 413: return "payload_too_large";
    case 429: return "rate_limited";
    case 503: return "unavailable";
    default: return status >= 500 ? "internal" : "bad_request";
    }
}

}  // namespace

Response Reply::Json(int status, const nlohmann::json& body) {
    Response response;
    response.status = status;
    response.headers["content-type"] = "application/json";
    // The replace handler substitutes invalid UTF-8 in strings; by default dump would throw on it.
    response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

nlohmann::json Reply::ErrorObject(int status, const std::string& message) {
    return {{"code", CodeOf(status)}, {"message", message}};
}

Response Reply::Error(int status, const std::string& message) {
    return Json(status, {{"error", ErrorObject(status, message)}});
}

Response Reply::RateLimited(int64_t retryAfterSeconds, const std::string& message, const nlohmann::json& extra) {
    nlohmann::json error = ErrorObject(429, message);
    error["retryAfter"] = retryAfterSeconds;
    // Members of extra overwrite those of the same name, even retryAfter, while the header keeps
    // the argument. The test is needed because update throws on a value that is not an object.
    if (extra.is_object()) error.update(extra);
    Response response = Json(429, {{"error", error}});
    response.headers["retry-after"] = std::to_string(retryAfterSeconds);
    return response;
}

Response Reply::Text(int status, const std::string& text, const std::string& contentType) {
    Response response;
    response.status = status;
    response.headers["content-type"] = contentType;
    response.body = text;
    return response;
}

}  // namespace qf::server
