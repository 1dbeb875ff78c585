/*
 * Listens for TCP connections and serves each as an HttpSession coroutine, over TLS when a
 * certificate was loaded. UseTls, if wanted, and Bind come before Run, which blocks until Stop has
 * let all work drain. The accept loop, the push watch and the shutdown share one control strand,
 * so they need no lock between them, while each connection has a strand of its own. ConnectionHub,
 * made in Run, carries what the sessions share: the service, the worker pool, the waiters and the
 * stopping flag.
 */
#include "server/core/HttpServer.h"

#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "server/core/ClientAddress.h"
#include "server/core/PushApi.h"
#include "server/core/Service.h"
#include "server/http/ConnectionHub.h"
#include "server/http/HttpSession.h"
#include "server/http/ResumableExecutor.h"

namespace qf::server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Awaiting with this token yields the error code as a value instead of throwing, so a failed
// accept or a cancelled timer does not end its loop.
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);
// A burst of new players must not overflow the queue of connections the kernel holds for accept.
constexpr int kBacklog = 4096;
// Out of file descriptors, accepting again at once would only spin.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

// Each connection is a descriptor: take the whole allowance the system grants this process.
void RaiseDescriptorLimit() {
    rlimit limit{};
    // Raising the soft limit up to the hard one needs no privilege. If it fails, the server
    // carries on with the limit it has.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Completion of a detached coroutine: a failure ends only that connection, with a line in the log.
void LogFailure(std::exception_ptr failure) {
    // The pointer is null when the coroutine ended normally.
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        spdlog::error("a connection failed: {}", e.what());
    }
}

}  // namespace

class HttpServer::Impl {
public:
    explicit Impl(const HttpSettings& settings)
        : settings(settings),
          io(std::max(1, settings.ioThreads)),
          control(asio::make_strand(io)),
          acceptor(control),
          pushTimer(control) {}

    // Accepts connections until the server stops; each gets its own strand, which a worker that finished
    // one of its requests may run on (see ResumableExecutor).
    asio::awaitable<void> Accept() {
        asio::steady_timer pause(control);
        for (;;) {
            auto [ec, socket] =
                co_await acceptor.async_accept(asio::make_strand(ResumableExecutor(io.get_executor())), kNoThrow);
            // Shutdown closes the acceptor, which completes the pending accept with an error;
            // without this check the loop would retry on a closed acceptor.
            if (hub->stopping || !acceptor.is_open()) co_return;
            if (ec) {
                if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
                    ec == asio::error::no_memory) {
                    spdlog::warn("cannot accept a connection: {}", ec.message());
                    pause.expires_after(kAcceptPause);
                    co_await pause.async_wait(kNoThrow);
                }
                continue;
            }
            boost::system::error_code noPeer;
            auto peer = socket.remote_endpoint(noPeer);
            // The client has already gone, so there is no address to admit; the socket closes as
            // it leaves scope.
            if (noPeer) continue;
            std::string address = peer.address().to_string();
            std::string key = ClientAddress::Key(address);
            // Taken before the socket is moved, because the order in which the arguments of
            // co_spawn are evaluated is not fixed.
            auto executor = socket.get_executor();
            if (auto refusal = hub->Admit(key)) {
                // A TLS client could not read a plain answer: it is only closed.
                if (!tls) {
                    // The refusal is sent from its own coroutine, so a slow client cannot hold up
                    // the accept loop.
                    asio::co_spawn(executor, HttpSession::Refuse(tcp::socket(std::move(socket)), *refusal), LogFailure);
                }
                continue;
            }
            asio::co_spawn(executor,
                           HttpSession::Serve(*hub, tcp::socket(std::move(socket)), std::move(address), std::move(key),
                                              tls ? &*tls : nullptr),
                           LogFailure);
        }
    }

    // Looks for newly queued push messages, whoever queued them, and rings the devices that wait for them.
    asio::awaitable<void> WatchPush(int64_t latest) {
        while (!hub->stopping) {
            pushTimer.expires_after(settings.pushCheckInterval);
            co_await pushTimer.async_wait(kNoThrow);
            // Shutdown cancels the timer to wake this coroutine early, so the flag is checked
            // again before a query is started.
            if (hub->stopping) break;
            // The query runs on the worker pool to keep a slow database from blocking an I/O
            // thread. The pointer to latest stays valid because the coroutine frame holds it while
            // suspended.
            auto tokens = co_await hub->pool.Run([this, &latest] { return QueuedSince(&latest); });
            if (tokens) hub->waiters.Ring(*tokens);
        }
    }

    std::vector<std::string> QueuedSince(int64_t* latest) {
        try {
            return PushApi::QueuedSince(hub->service.Database(), *latest, latest);
        } catch (const std::exception& e) {
            spdlog::warn("cannot look for new push messages: {}", e.what());
            // After a failure nobody is rung, but the watch lives on and asks again after the next
            // interval.
            return {};
        }
    }

    // Runs on the control strand.
    void Shutdown() {
        // The exchange makes a second call do nothing. It also sets the flag before anything is
        // closed or cancelled, so every coroutine woken below finds it set.
        if (!hub || hub->stopping.exchange(true)) return;
        boost::system::error_code ignored;
        acceptor.close(ignored);
        pushTimer.cancel();
        // Idle sessions and waiting devices must be woken too, since io.run returns only once no
        // work is left.
        hub->sessions.InterruptAll();
        hub->waiters.RingAll();
    }

    const HttpSettings settings;
    // Must stay declared before the strand, acceptor and timer, which are built on it and have to
    // be destroyed first.
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> control;
    tcp::acceptor acceptor;
    asio::steady_timer pushTimer;
    // Empty means plain HTTP.
    std::optional<asio::ssl::context> tls;
    std::unique_ptr<ConnectionHub> hub;
    std::atomic<bool> running{false};
};

HttpServer::HttpServer(const HttpSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

HttpServer::~HttpServer() = default;

// Both files are PEM. On failure the context is dropped, which leaves the server set for plain
// HTTP, so a caller that needs TLS must not go on after false.
bool HttpServer::UseTls(const std::string& certFile, const std::string& keyFile) {
    auto& tls = impl_->tls;
    tls.emplace(asio::ssl::context::tls_server);
    tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                     asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    boost::system::error_code ec;
    tls->use_certificate_chain_file(certFile, ec);
    if (!ec) tls->use_private_key_file(keyFile, asio::ssl::context::pem, ec);
    if (ec) {
        tls.reset();
        return false;
    }
    return true;
}

// Tries the resolved addresses in order and listens on the first that works. Returns the actual
// port, so port 0 answers the one the system picked, or -1 when none could be bound.
int HttpServer::Bind(const std::string& host, int port) {
    boost::system::error_code ec;
    tcp::resolver resolver(impl_->io);
    auto flags = tcp::resolver::passive | tcp::resolver::numeric_service;
    auto found = resolver.resolve(host, std::to_string(port), flags, ec);
    if (ec) return -1;
    auto& acceptor = impl_->acceptor;
    for (const auto& entry : found) {
        // No SO_REUSEPORT, so that a second server cannot silently share a port that is taken.
        acceptor.open(entry.endpoint().protocol(), ec);
        if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(entry.endpoint(), ec);
        if (!ec) acceptor.listen(kBacklog, ec);
        if (!ec) return acceptor.local_endpoint().port();
        // Closing lets the next address open the same acceptor again, perhaps with another
        // protocol.
        acceptor.close(ec);
    }
    return -1;
}

bool HttpServer::Run(Service& service) {
    Impl& impl = *impl_;
    if (!impl.acceptor.is_open()) return false;
    RaiseDescriptorLimit();
    // The hub must exist before the coroutines below start, as both use it at once.
    impl.hub = std::make_unique<ConnectionHub>(impl.settings, service);
    int64_t latest = 0;
    try {
        // Starting from the newest queued message keeps the watch from ringing devices for older
        // ones.
        latest = PushApi::LatestQueued(service.Database());
    } catch (const std::exception& e) {
        spdlog::warn("cannot read the push queue: {}", e.what());
    }
    asio::co_spawn(impl.control, impl.Accept(), LogFailure);
    asio::co_spawn(impl.control, impl.WatchPush(latest), LogFailure);
    impl.running = true;
    std::vector<std::thread> threads;
    // The calling thread is a worker too: with ioThreads at 4 this starts three more, and with 1
    // none.
    for (int i = 1; i < impl.settings.ioThreads; ++i) threads.emplace_back([&impl] { impl.io.run(); });
    impl.io.run();
    for (auto& thread : threads) thread.join();
    // Jobs on the pool may still use the service, so they finish before Run returns and the caller
    // can let go of it.
    impl.hub->pool.Join();
    impl.running = false;
    return true;
}

bool HttpServer::IsRunning() const { return impl_->running; }

// Only posts the shutdown, so it may be called from another thread and returns at once; the return
// of Run marks the real end.
void HttpServer::Stop() {
    asio::post(impl_->control, [impl = impl_.get()] { impl->Shutdown(); });
}

}  // namespace qf::server
