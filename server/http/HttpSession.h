#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <string>

#include "server/core/Response.h"

namespace qf::server {

class ConnectionHub;

// One client connection, as a coroutine on its own strand: reads requests one after another within the
// idle, header and transfer time-outs, refuses ambiguous framing, hands each request to the hub and
// writes the answer; a push poll that asks to wait is held open until a message or the end of its wait.
class HttpSession {
public:
    // Serves a connection that the hub admitted until it closes, then releases it; tls null for plain HTTP.
    static boost::asio::awaitable<void> Serve(ConnectionHub& hub, boost::asio::ip::tcp::socket socket,
                                              std::string address, std::string addressKey,
                                              boost::asio::ssl::context* tls);
    // Sends refusal on a connection that the hub turned away (over plain HTTP) and closes it.
    static boost::asio::awaitable<void> Refuse(boost::asio::ip::tcp::socket socket, Response refusal);
};

}  // namespace qf::server
