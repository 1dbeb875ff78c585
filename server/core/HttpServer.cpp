#include "server/core/HttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

#include "server/core/Reply.h"
#include "server/core/Service.h"

namespace qf::server {
namespace {

// The adapter reads a little more than the largest body the protocol allows, so that Service can refuse
// oversized bodies with its own error; beyond this httplib refuses on its own.
constexpr size_t kMaxRead = 2u << 20;
constexpr int kBacklog = 1024;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

class HttpServer::Impl {
public:
    explicit Impl(int threads) : threads(std::max(4, threads)) {}

    void Install(httplib::Server& server) {
        server.new_task_queue = [n = threads] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
        server.set_payload_max_length(kMaxRead);
        server.set_keep_alive_max_count(10000);
        server.set_keep_alive_timeout(5);
        server.set_tcp_nodelay(true);
        // Remembers the listening socket so that Bind can deepen its backlog; no SO_REUSEPORT, so a second
        // server cannot silently share a port that is taken.
        server.set_socket_options([this](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listening = sock;
        });
        auto handler = [this](const httplib::Request& in, httplib::Response& out) { Serve(in, out); };
        server.Get(".*", handler);
        server.Post(".*", handler);
        server.Put(".*", handler);
        server.Patch(".*", handler);
        server.Delete(".*", handler);
        server.set_error_handler([](const httplib::Request&, httplib::Response& out) {
            if (!out.body.empty()) return;
            Response reply = Reply::Error(out.status, out.status == 413 ? "the body is too large" : "bad request");
            out.set_content(reply.body, "application/json");
        });
    }

    void Serve(const httplib::Request& in, httplib::Response& out) {
        Request request;
        request.method = in.method;
        request.target = in.target;
        for (const auto& [name, value] : in.headers) request.headers[Lower(name)] = value;
        request.body = in.body;
        request.remoteAddress = in.remote_addr;
        Response reply = service->Handle(request);
        out.status = reply.status;
        std::string type = "application/json";
        for (const auto& [name, value] : reply.headers) {
            if (name == "content-type") {
                type = value;
            } else {
                out.set_header(name.c_str(), value);
            }
        }
        out.set_content(reply.body, type.c_str());
    }

    Service* service = nullptr;
    int threads;
    socket_t listening = INVALID_SOCKET;
    std::unique_ptr<httplib::Server> server;
};

HttpServer::HttpServer(int threads) : impl_(std::make_unique<Impl>(threads)) {
    impl_->server = std::make_unique<httplib::Server>();
    impl_->Install(*impl_->server);
}

HttpServer::~HttpServer() = default;

bool HttpServer::UseTls(const std::string& certFile, const std::string& keyFile) {
    auto tls = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!tls->is_valid()) return false;
    impl_->server = std::move(tls);
    impl_->Install(*impl_->server);
    return true;
}

int HttpServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? impl_->server->bind_to_any_port(host) : (impl_->server->bind_to_port(host, port) ? port : -1);
    // httplib listens with a backlog of 5: a burst of new players would overflow it, and connections
    // whose handshake the kernel dropped then send their first request too late for the worker waiting
    // on them. Listening again on the same socket only deepens the queue.
    if (bound > 0 && impl_->listening != INVALID_SOCKET) ::listen(impl_->listening, kBacklog);
    return bound;
}

bool HttpServer::Run(Service& service) {
    impl_->service = &service;
    return impl_->server->listen_after_bind();
}

bool HttpServer::IsRunning() const { return impl_->server->is_running(); }

void HttpServer::Stop() { impl_->server->stop(); }

}  // namespace qf::server
