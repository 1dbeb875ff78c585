#pragma once

#include <memory>
#include <string>

#include "server/http/HttpSettings.h"

namespace qf::server {

class Service;

// The thin HTTP adapter: an event-driven HTTP/1.1 server whose socket threads never block, handing every
// request to Service::Handle on a bounded worker pool. Waiting connections (idle keep-alive, a held push
// poll) cost memory only.
class HttpServer {
public:
    explicit HttpServer(const HttpSettings& settings);
    ~HttpServer();

    // Uses TLS with the PEM files certFile and keyFile; call before Bind. False when they cannot be loaded.
    bool UseTls(const std::string& certFile, const std::string& keyFile);
    // Binds host:port (port 0 picks a free one); answers the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves service until Stop; answers false when serving failed.
    bool Run(Service& service);
    // True while Run is serving.
    bool IsRunning() const;
    // Stops accepting; requests in progress are finished first. Safe from another thread.
    void Stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf::server
