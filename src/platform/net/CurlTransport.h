#pragma once

#include <string>

#include "platform/backend/BackendTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkReachability.h"

// The protocol over sockets: targets are sent to the server's base address through libcurl.
// A target that is already a full http(s) address (a probe page elsewhere) goes out as it is.
class CurlTransport : public BackendTransport {
public:
    // baseUrl: "http://host:port" with an optional path prefix and no trailing "/".
    CurlTransport(std::string baseUrl, bool loopbackServer);

    void Send(WireRequest request, Completion done) override;
    void Poll() override;
    bool HasConnection() const override;

private:
    std::string baseUrl;
    HttpClient http;
    NetworkReachability reachability;
};
