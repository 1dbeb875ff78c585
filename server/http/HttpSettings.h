#pragma once

#include <chrono>
#include <cstddef>

namespace qf::server {

// Limits of the HTTP layer: how many threads do what, how long a connection may take, how many it may hold.
struct HttpSettings {
    // Threads that run requests against the database; requests beyond them wait in a bounded queue.
    int workers = 64;
    // Requests that may wait for a worker; beyond them the server answers 503 at once.
    int queuedRequests = 4096;
    // Threads that read and write the sockets. Only while the worker pool is idle may one of them at a time
    // answer a short read itself (see ConnectionHub::TryAnswerHere); the others go on serving connections.
    int ioThreads = 2;
    // A kept-alive connection that starts no request in this time is closed.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    // From the first byte of a request to the end of its header; a slow sender is closed at this point.
    std::chrono::milliseconds headerTimeout = std::chrono::seconds(10);
    // To receive the body once the header is in, and to send an answer.
    std::chrono::milliseconds transferTimeout = std::chrono::seconds(30);
    // Open connections in all; more are answered 503 and closed.
    int maxConnections = 50000;
    // Open connections from one address (an IPv6 /64 counts as one address); more are answered 429 and closed.
    int maxConnectionsPerAddress = 512;
    // How often the server looks for newly queued push messages while devices wait for them.
    std::chrono::milliseconds pushCheckInterval = std::chrono::seconds(1);
};

}  // namespace qf::server
