#pragma once

#include <map>
#include <string>

namespace qf::server {

// The router's answer to one Request.
struct Response {
    int status = 200;
    std::map<std::string, std::string> headers;  // "content-type", "etag", "retry-after", "location"
    std::string body;
};

}  // namespace qf::server
