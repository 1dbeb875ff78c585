#include "server/http/HttpSession.h"

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cctype>
#include <string_view>

#include "server/core/PushApi.h"
#include "server/core/Reply.h"
#include "server/core/Service.h"
#include "server/core/Url.h"
#include "server/http/ConnectionHub.h"
#include "server/http/RequestFraming.h"

namespace qf::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

// A little more than the largest body the protocol allows, so that Service refuses oversized bodies with
// its own error; beyond this the connection is answered 413 and closed.
constexpr uint64_t kMaxBody = 2u << 20;
constexpr uint32_t kMaxHeader = 16 * 1024;
// The first read of a request: enough for most whole requests, small enough to keep idle connections cheap.
constexpr size_t kFirstRead = 2048;
// After the last answer of a connection, what the client still sends is read and dropped for this long,
// so that closing with unread bytes does not reset the connection before the client has read the answer.
constexpr auto kLinger = std::chrono::milliseconds(500);
constexpr size_t kLingerBytes = 64 * 1024;
constexpr const char* kPushWaitHeader = "x-push-wait";

// An answer ready for the wire, and how much of it has been sent.
struct Prepared {
    std::string wire;
    size_t sent = 0;
    bool keepAlive = false;
};

// The answer as ToWire would put it on the wire (the same fields in the same order), written straight
// into one string: every answer of a worker goes this way.
std::string Serialize(const Response& reply, unsigned version, bool keepAlive, bool head) {
    auto status = static_cast<unsigned>(reply.status);
    // Answers of these kinds carry no body and no length.
    bool bodyless = status / 100 == 1 || status == 204 || status == 304;
    std::string_view type = "application/json";
    size_t size = 160 + reply.body.size();
    for (const auto& [name, value] : reply.headers) size += name.size() + value.size() + 4;
    std::string wire;
    wire.reserve(size);
    wire += "HTTP/";
    wire += static_cast<char>('0' + version / 10);
    wire += '.';
    wire += static_cast<char>('0' + version % 10);
    wire += ' ';
    wire += std::to_string(status);
    wire += ' ';
    wire += std::string_view(http::obsolete_reason(http::int_to_status(status)));
    wire += "\r\n";
    for (const auto& [name, value] : reply.headers) {
        if (name == "content-type") {
            type = value;
            continue;
        }
        wire += name;
        wire += ": ";
        // A line break in a value would start a header of its own.
        for (char c : value) wire += c == '\r' || c == '\n' ? ' ' : c;
        wire += "\r\n";
    }
    wire += "Content-Type: ";
    wire += type;
    wire += "\r\n";
    if (version >= 11 && !keepAlive) wire += "Connection: close\r\n";
    if (version < 11 && keepAlive) wire += "Connection: keep-alive\r\n";
    if (!bodyless) {
        wire += "Content-Length: ";
        wire += std::to_string(reply.body.size());
        wire += "\r\n";
    }
    wire += "\r\n";
    if (!head && !bodyless) wire += reply.body;
    return wire;
}

// Sends what the socket takes without waiting; answers how much that was.
size_t SendNow(int fd, const std::string& wire) {
    size_t sent = 0;
    while (sent < wire.size()) {
        ssize_t n = ::send(fd, wire.data() + sent, wire.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    return sent;
}

// Where a connection is, for a stopping server: only one that waits for a request is closed at once.
enum class Phase { Reading, Working, Waiting, Writing };

std::string Lower(beast::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool IsParseError(const beast::error_code& ec) {
    return &ec.category() == &http::make_error_code(http::error::need_more).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// The body moves over; the parser is done with it.
Request ToRequest(http::request<http::string_body>& in, const std::string& address) {
    Request request;
    request.method = std::string(in.method_string());
    request.target = std::string(in.target());
    for (const auto& field : in) request.headers[Lower(field.name_string())] = std::string(field.value());
    request.body = std::move(in.body());
    request.remoteAddress = address;
    return request;
}

http::response<http::string_body> ToWire(const Response& reply, unsigned version, bool keepAlive, bool head) {
    http::response<http::string_body> out;
    out.version(version);
    out.result(static_cast<unsigned>(reply.status));
    std::string type = "application/json";
    for (const auto& [name, value] : reply.headers) {
        if (name == "content-type") {
            type = value;
        } else {
            out.set(name, value);
        }
    }
    out.set(http::field::content_type, type);
    out.keep_alive(keepAlive);
    out.body() = reply.body;
    out.prepare_payload();
    // A HEAD answer announces the length of the body it leaves out.
    if (head) out.body().clear();
    return out;
}

// The seconds a push poll asks to be held open (0 for none); nullopt for any other request.
std::optional<int> PushWait(const Request& request, std::string* token) {
    size_t question = request.target.find('?');
    if (request.method != "GET" || request.target.compare(0, question, "/v1/push/messages") != 0) return std::nullopt;
    if (question == std::string::npos) return 0;
    auto query = Url::ParseQuery(std::string_view(request.target).substr(question + 1));
    if (!query) return 0;
    auto found = query->find("token");
    if (found != query->end()) *token = found->second;
    return found == query->end() ? 0 : PushApi::WaitSeconds(*query).value_or(0);
}

auto& Lowest(beast::tcp_stream& stream) { return stream; }
auto& Lowest(beast::ssl_stream<beast::tcp_stream>& stream) { return beast::get_lowest_layer(stream); }

template <class Stream>
class Conversation {
public:
    Conversation(ConnectionHub& hub, Stream& stream, std::string address)
        : hub_(hub), stream_(stream), address_(std::move(address)) {}

    asio::awaitable<void> Run() {
        auto executor = co_await asio::this_coro::executor;
        auto entry = hub_.sessions.Add(executor);
        entry->interrupt = [this] { Interrupt(); };
        bool open = true;
        while (open && !hub_.stopping) open = co_await Exchange();
        entry->interrupt = nullptr;
        hub_.sessions.Remove(entry);
    }

private:
    // Reads one request and answers it; false when the connection is to close.
    asio::awaitable<bool> Exchange() {
        phase_ = Phase::Reading;
        if (buffer_.size() == 0) {
            // Nothing of the next request yet: an idle connection, held by the idle time-out alone.
            if (buffer_.capacity() > 2 * kFirstRead) buffer_.shrink_to_fit();
            Lowest(stream_).expires_after(hub_.settings.idleTimeout);
            auto [ec, n] = co_await stream_.async_read_some(buffer_.prepare(kFirstRead), kNoThrow);
            if (ec) co_return false;
            buffer_.commit(n);
        }
        http::request_parser<http::string_body> parser;
        parser.header_limit(kMaxHeader);
        parser.body_limit(kMaxBody);
        Lowest(stream_).expires_after(hub_.settings.headerTimeout);
        beast::error_code headerError = Feed(parser);
        if (!headerError && !parser.is_header_done()) {
            auto [error, bytes] = co_await http::async_read_header(stream_, buffer_, parser, kNoThrow);
            headerError = error;
        }
        if (headerError) co_return co_await RefuseUnreadable(headerError);
        const auto& header = parser.get();
        std::string ambiguous = RequestFraming::Refusal(header.base());
        if (!ambiguous.empty()) {
            co_await Finish(Reply::Error(400, ambiguous), header.version());
            co_return false;
        }
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            http::response<http::empty_body> proceed{http::status::continue_, header.version()};
            if (!co_await Write(proceed)) co_return false;
        }
        Lowest(stream_).expires_after(hub_.settings.transferTimeout);
        parser.eager(true);
        beast::error_code bodyError = Feed(parser);
        if (!bodyError && !parser.is_done()) {
            auto [error, bytes] = co_await http::async_read(stream_, buffer_, parser, kNoThrow);
            bodyError = error;
        }
        if (bodyError) co_return co_await RefuseUnreadable(bodyError);

        Request request = ToRequest(parser.get(), address_);
        unsigned version = parser.get().version();
        bool keepAlive = parser.get().keep_alive();
        bool head = parser.get().method() == http::verb::head;
        Lowest(stream_).expires_never();
        phase_ = Phase::Working;
        Prepared ready = co_await Prepare(request, version, keepAlive, head);
        phase_ = Phase::Writing;
        if (ready.sent < ready.wire.size()) {
            Lowest(stream_).expires_after(hub_.settings.transferTimeout);
            auto rest = asio::buffer(ready.wire.data() + ready.sent, ready.wire.size() - ready.sent);
            auto [ec, n] = co_await asio::async_write(stream_, rest, kNoThrow);
            if (ec) co_return false;
        }
        if (!ready.keepAlive) co_await Linger();
        co_return ready.keepAlive;
    }

    // Gives parser what the buffer already holds, up to the end of the header (or, once eager, of the
    // message). A request usually arrives whole in one read, and a composed read that finds its bytes
    // already there still completes by a trip through the socket threads' queue, behind every other
    // connection's work; parsed here it costs none. Not enough bytes yet is no error: the caller reads on.
    beast::error_code Feed(http::request_parser<http::string_body>& parser) {
        beast::error_code ec;
        while (buffer_.size() > 0 && !parser.is_done() && (parser.eager() || !parser.is_header_done())) {
            size_t used = parser.put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec || used == 0) break;
        }
        if (ec == http::error::need_more) ec = {};
        return ec;
    }

    // The answer to request as it goes on the wire. Over plain TCP the worker that made it also sends as much
    // as the socket takes at once: nothing else touches the socket while its request is worked on. That
    // worker then goes on with the connection on its strand (see WorkPool::Run): what did not fit is sent
    // from there, and the next read is started there, without a trip through the socket threads.
    asio::awaitable<Prepared> Prepare(const Request& request, unsigned version, bool keepAlive, bool head) {
        auto finish = [this, version, keepAlive, head](const Response& answer) {
            Prepared ready;
            ready.keepAlive = keepAlive && !hub_.stopping;
            ready.wire = Serialize(answer, version, ready.keepAlive, head);
            return ready;
        };
        std::string token;
        if (PushWait(request, &token)) co_return finish(co_await Answer(request));
        if (request.method == "GET" && hub_.TryAnswerHere()) {
            struct Done {
                ConnectionHub& hub;
                ~Done() { hub.DoneAnsweringHere(); }
            } done{hub_};
            co_return finish(hub_.service.Handle(request));
        }
        int fd = -1;
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) fd = stream_.socket().native_handle();
        auto ready = co_await hub_.pool.Run([&] {
            Prepared prepared = finish(hub_.service.Handle(request));
            if (fd >= 0) prepared.sent = SendNow(fd, prepared.wire);
            return prepared;
        });
        if (ready) co_return std::move(*ready);
        co_return finish(ConnectionHub::Busy());
    }

    // The service's answer; a push poll's also says that this server can hold polls open.
    asio::awaitable<Response> Answer(const Request& request) {
        std::string token;
        std::optional<int> wait = PushWait(request, &token);
        if (!wait) co_return co_await hub_.Handle(request);
        Response answer = co_await AnswerPushPoll(request, token, *wait);
        // Tells the client that this server holds polls open, so that it may ask again at once with a wait.
        if (answer.status == 200) answer.headers[kPushWaitHeader] = std::to_string(PushApi::kMaxWaitSeconds);
        co_return answer;
    }

    // A push poll that asks to wait and finds nothing waits for a ring or the end of its wait, then looks again.
    asio::awaitable<Response> AnswerPushPoll(const Request& request, const std::string& token, int wait) {
        if (wait == 0) co_return co_await hub_.Handle(request);
        auto executor = co_await asio::this_coro::executor;
        // Registered before the first look at the queue, so that a message queued after that look rings it.
        waiter_ = hub_.waiters.Add(token, executor);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
        Response answer = co_await hub_.Handle(request);
        while (PushWaiters::HoldsNoMessage(answer) && !hub_.stopping && std::chrono::steady_clock::now() < deadline) {
            if (!waiter_->Rung()) {
                phase_ = Phase::Waiting;
                waiter_->timer.expires_at(deadline);
                co_await waiter_->timer.async_wait(kNoThrow);
                phase_ = Phase::Working;
            }
            if (!waiter_->Rung() || hub_.stopping) break;
            waiter_->Rearm();
            answer = co_await hub_.Handle(request);
        }
        hub_.waiters.Remove(waiter_);
        waiter_.reset();
        co_return answer;
    }

    // Sends answer and ends the connection politely: the rest of what the client sends is dropped.
    asio::awaitable<void> Finish(const Response& answer, unsigned version) {
        auto out = ToWire(answer, version, false, false);
        phase_ = Phase::Writing;
        if (co_await Write(out)) co_await Linger();
    }

    // Answers a request that could not be read whole, when there is anyone to answer; always closes.
    asio::awaitable<bool> RefuseUnreadable(const beast::error_code& ec) {
        if (ec == http::error::body_limit) {
            co_await Finish(Reply::Error(413, "the body is too large"), 11);
        } else if (ec == http::error::header_limit) {
            co_await Finish(Reply::Error(400, "the header is too large"), 11);
        } else if (IsParseError(ec)) {
            co_await Finish(Reply::Error(400, "bad request: " + ec.message()), 11);
        }
        co_return false;
    }

    template <class Message>
    asio::awaitable<bool> Write(Message& message) {
        Lowest(stream_).expires_after(hub_.settings.transferTimeout);
        auto [ec, n] = co_await http::async_write(stream_, message, kNoThrow);
        co_return !ec;
    }

    asio::awaitable<void> Linger() {
        auto& tcp = Lowest(stream_);
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            tcp.socket().shutdown(tcp::socket::shutdown_send, ignored);
        } else {
            tcp.expires_after(kLinger);
            co_await stream_.async_shutdown(kNoThrow);
            co_return;
        }
        tcp.expires_after(kLinger);
        char drop[4096];
        for (size_t dropped = 0; dropped < kLingerBytes;) {
            auto [ec, n] = co_await tcp.async_read_some(asio::buffer(drop), kNoThrow);
            if (ec) break;
            dropped += n;
        }
    }

    // Runs on the connection's strand while the conversation is suspended: the server is stopping.
    void Interrupt() {
        if (phase_ == Phase::Reading) {
            Lowest(stream_).cancel();
        } else if (phase_ == Phase::Waiting && waiter_) {
            waiter_->timer.cancel();
        }
    }

    ConnectionHub& hub_;
    Stream& stream_;
    std::string address_;
    beast::flat_buffer buffer_;
    Phase phase_ = Phase::Reading;
    std::shared_ptr<PushWaiters::Waiter> waiter_;
};

}  // namespace

asio::awaitable<void> HttpSession::Serve(ConnectionHub& hub, tcp::socket socket, std::string address,
                                         std::string addressKey, asio::ssl::context* tls) {
    struct Release {
        ConnectionHub& hub;
        std::string key;
        ~Release() { hub.Release(key); }
    } release{hub, addressKey};
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (!tls) {
        beast::tcp_stream stream(std::move(socket));
        Conversation<beast::tcp_stream> conversation(hub, stream, std::move(address));
        co_await conversation.Run();
        stream.socket().close(ignored);
        co_return;
    }
    beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls);
    beast::get_lowest_layer(stream).expires_after(hub.settings.headerTimeout);
    auto [ec] = co_await stream.async_handshake(asio::ssl::stream_base::server, kNoThrow);
    if (!ec) {
        Conversation<beast::ssl_stream<beast::tcp_stream>> conversation(hub, stream, std::move(address));
        co_await conversation.Run();
    }
    beast::get_lowest_layer(stream).socket().close(ignored);
}

asio::awaitable<void> HttpSession::Refuse(tcp::socket socket, Response refusal) {
    beast::tcp_stream stream(std::move(socket));
    auto out = ToWire(refusal, 11, false, false);
    stream.expires_after(kLinger * 4);
    auto [ec, n] = co_await http::async_write(stream, out, kNoThrow);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    char drop[4096];
    stream.expires_after(kLinger);
    for (size_t dropped = 0; !ec && dropped < kLingerBytes;) {
        auto [readError, read] = co_await stream.async_read_some(asio::buffer(drop), kNoThrow);
        if (readError) break;
        dropped += read;
    }
    stream.socket().close(ignored);
}

}  // namespace qf::server
