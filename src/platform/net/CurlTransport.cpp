/*
 * Carries backend requests over HTTP: Send completes the address and hands the request to http,
 * Poll drives it and runs the completions, and reachability answers HasConnection without asking
 * the server.
 */
#include "platform/net/CurlTransport.h"

CurlTransport::CurlTransport(std::string baseUrl, bool loopbackServer)
    : baseUrl(std::move(baseUrl)), reachability(loopbackServer) {}

void CurlTransport::Send(WireRequest request, Completion done) {
    bool absolute = request.target.rfind("http://", 0) == 0 || request.target.rfind("https://", 0) == 0;
    // The two are simply joined, so a relative target brings its own leading "/".
    if (!absolute) request.target = baseUrl + request.target;
    http.Start(std::move(request), std::move(done));
}

void CurlTransport::Poll() {
    http.Poll();
}

bool CurlTransport::HasConnection() const {
    return reachability.HasConnection();
}
