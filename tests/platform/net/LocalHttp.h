#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/backend/TestSupport.h"

// A cpp-httplib server on a free loopback port, serving from its own thread for one test.
class LocalHttpServer {
public:
    LocalHttpServer() = default;
    ~LocalHttpServer() { Stop(); }

    httplib::Server server;

    // Starts serving the handlers registered so far; the base address, e.g. "http://127.0.0.1:40123".
    std::string Start() {
        int port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Stop() only reaches a server that runs, so wait for that.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return "http://127.0.0.1:" + std::to_string(port);
    }
    void Stop() {
        server.stop();
        if (thread.joinable()) thread.join();
    }

private:
    std::thread thread;
};

// A loopback socket bound and listening (so connections succeed) that never answers, or, once
// closed, a port where nobody listens.
class SilentPort {
public:
    SilentPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(fd, 16);
    }
    ~SilentPort() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    int fd = -1;
    int port = 0;
};
