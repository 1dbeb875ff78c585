#pragma once

#include <atomic>
#include <boost/asio/awaitable.hpp>

#include "server/core/Request.h"
#include "server/core/Response.h"
#include "server/http/AddressCounter.h"
#include "server/http/HttpSettings.h"
#include "server/http/PushWaiters.h"
#include "server/http/SessionRegistry.h"
#include "server/http/WorkPool.h"

namespace qf::server {

class Service;

// What the connections of one HttpServer share: the service, the worker pool, the counts and the waiters.
class ConnectionHub {
public:
    ConnectionHub(const HttpSettings& settings, Service& service);

    // Answers request on the worker pool; Busy() when its queue is full.
    boost::asio::awaitable<Response> Handle(const Request& request);
    // The answer when the worker pool's queue is full.
    static Response Busy();
    // Counts a new connection from address against the caps; the refusal to send instead when it passes one.
    std::optional<Response> Admit(const std::string& addressKey);
    // Forgets a connection that Admit counted.
    void Release(const std::string& addressKey);
    // Whether the calling socket thread may answer a short read itself, sparing the hand-off to a worker and
    // back (most of such a request's latency): only while the worker pool is idle, one socket thread at a
    // time, and only when another one goes on serving the connections meanwhile. True must be followed by
    // DoneAnsweringHere.
    bool TryAnswerHere();
    void DoneAnsweringHere();

    const HttpSettings settings;
    Service& service;
    WorkPool pool;
    PushWaiters waiters;
    SessionRegistry sessions;
    AddressCounter addresses;
    std::atomic<bool> stopping{false};

private:
    std::atomic<int> open_{0};
    std::atomic<bool> answeringHere_{false};
};

}  // namespace qf::server
