#pragma once

#include <map>
#include <string>

namespace qf::server {

// One HTTP request as the router sees it, whether it came over a socket or from the embedded provider.
struct Request {
    std::string method;                          // "GET", "POST", "PUT", "PATCH", "DELETE"
    std::string target;                          // path plus query, e.g. "/v1/db/users/abc?orderBy=totaltrees"
    std::map<std::string, std::string> headers;  // names in lower case ("authorization", "if-match")
    std::string body;
    std::string remoteAddress;                   // "127.0.0.1"; "embedded" in-process
};

}  // namespace qf::server
