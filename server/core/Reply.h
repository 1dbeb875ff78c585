#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "server/core/Response.h"

namespace qf::server {

// Builds the server's answers: JSON bodies, the common error shape, text and HTML pages.
class Reply {
public:
    static Response Json(int status, const nlohmann::json& body);
    // {"error": {"code", "message"}} with the code that belongs to status.
    static Response Error(int status, const std::string& message);
    // 429 with the retry-after header and "retryAfter" in the error, plus the members of extra there.
    static Response RateLimited(int64_t retryAfterSeconds, const std::string& message,
                                const nlohmann::json& extra = nlohmann::json::object());
    static Response Text(int status, const std::string& text, const std::string& contentType = "text/plain; charset=utf-8");
    // The error object of status, for answers that carry more than the error.
    static nlohmann::json ErrorObject(int status, const std::string& message);
};

}  // namespace qf::server
