#pragma once

#include <functional>
#include <map>
#include <string>

// One protocol request as it travels to the server.
struct WireRequest {
    std::string method;                          // "GET", "POST", "PUT", "PATCH", "DELETE"
    std::string target;                          // path plus query, for example "/v1/db/users/abc"
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    double timeoutSeconds = 0;                   // 0: the provider's default
};

// The server's answer, or the reason there was none.
struct WireResponse {
    int status = 0;                              // 0 when error is set
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string error;                           // empty when the server answered, else why it did not
};

// How the protocol reaches a server: sockets, or the server's core in-process.
class BackendTransport {
public:
    using Completion = std::function<void(const WireResponse&)>;

    virtual ~BackendTransport() = default;

    // Starts request; done runs during a later Poll, never inside Send.
    virtual void Send(WireRequest request, Completion done) = 0;
    // Advances requests in flight and runs the completions of the finished ones.
    virtual void Poll() = 0;
    // Whether the device reports a network over which the server can be reached; asks nobody.
    virtual bool HasConnection() const = 0;
};
