/*
 * Holds a crowd of client connections open from a single thread and, apart from that, times single
 * requests on new connections. Each connection has a fixed slot whose index travels in its epoll
 * event, so a reopened socket takes the place of the lost one. The constructor starts the connects
 * and then the thread; from there OnEvent handles finished connects, answers and losses, while
 * Tick sends whatever is due by the clock. Other threads see only the atomic counters, and the
 * slots belong to the loop thread until the destructor has joined it.
 */
#include "bench/server/ConnectionSwarm.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qf::server::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHealth = "GET /v1/health HTTP/1.1\r\nHost: bench\r\n\r\n";
// Lacks the empty line that ends a header, so the server has to go on waiting for the rest.
constexpr const char* kSlowStart = "GET /v1/health HTTP/1.1\r\nHost: bench\r\n";
constexpr auto kSlowLineEvery = std::chrono::seconds(1);
// The pause after an answer that was held, against kPushInterval after one that was not. Tick
// looks only every 100 ms, so an ask goes out slightly later than these times.
constexpr auto kPushFloor = std::chrono::seconds(1);
constexpr auto kPushInterval = std::chrono::seconds(5);
constexpr auto kTick = std::chrono::milliseconds(100);

// Opens a non-blocking socket from source towards 127.0.0.1:port; -1 on failure.
int StartConnect(int port, const char* source) {
    // Close-on-exec keeps these sockets out of server processes started later.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // Puts off the choice of the local port from bind to connect, where the destination is known
    // too. Otherwise bind would reserve a port for each socket and use up the range sooner.
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // EINPROGRESS is the normal case for a non-blocking socket; the caller learns the outcome
    // later from SO_ERROR.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The length of the first whole answer in text, 0 while it is incomplete.
size_t WholeAnswer(const std::string& text) {
    // Example: "HTTP/1.1 200 OK", "Content-Length: 2" and the body "ok" put headEnd at 34, so the
    // answer is whole at 34 + 4 + 2 = 40 bytes and 39 bytes give 0. Without a length header the
    // answer ends with its head.
    size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    size_t length = 0;
    for (size_t at = text.find("\r\n"); at < headEnd; at = text.find("\r\n", at + 2)) {
        if (strncasecmp(text.c_str() + at + 2, "content-length:", 15) == 0) {
            length = std::strtoul(text.c_str() + at + 17, nullptr, 10);
        }
    }
    return text.size() >= headEnd + 4 + length ? headEnd + 4 + length : 0;
}

bool SendAll(int fd, const std::string& text) {
    // A partly sent text counts as failure, as nothing keeps the rest. MSG_NOSIGNAL turns a closed
    // peer into an error instead of a signal that would end the process.
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

}  // namespace

struct ConnectionSwarm::Connection {
    int fd = -1;
    bool connected = false;
    bool awaiting = false;     // a request is out and its answer not yet whole
    // Makes sure that a connection raises ready_ once and lowers it once when lost.
    bool counted = false;      // counted in ready_
    Clock::time_point nextAt;  // next header line (Slowloris) or next ask (PushPoll)
    int line = 0;
    std::string received;
};

// For PushPoll, requests must hold at least count entries, since each connection looks up its text
// by index. The slots are never resized, so references to them stay valid.
ConnectionSwarm::ConnectionSwarm(int port, Kind kind, int count, int perSource, std::vector<std::string> requests)
    : port_(port), kind_(kind), perSource_(perSource), requests_(std::move(requests)), connections_(count) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    for (size_t i = 0; i < connections_.size(); ++i) OpenConnection(i);
    thread_ = std::thread([this] { Loop(); });
}

ConnectionSwarm::~ConnectionSwarm() {
    // The thread must have ended before the descriptors are closed, as it still uses them.
    stop_ = true;
    thread_.join();
    for (auto& c : connections_) {
        if (c.fd >= 0) close(c.fd);
    }
    close(epoll_);
}

bool ConnectionSwarm::Settle(int patienceSeconds) {
    auto giveUp = Clock::now() + std::chrono::seconds(patienceSeconds);
    while (ready_ < static_cast<int>(connections_.size()) && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready_ == static_cast<int>(connections_.size());
}

void ConnectionSwarm::OpenConnection(size_t index) {
    Connection& c = connections_[index];
    std::string source = "127.0.0." + std::to_string(2 + static_cast<int>(index) / perSource_);
    c = Connection{};
    c.fd = StartConnect(port_, source.c_str());
    if (c.fd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
    event.data.u64 = index;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
}

void ConnectionSwarm::Loop() {
    std::vector<epoll_event> events(1024);
    auto nextTick = Clock::now();
    while (!stop_) {
        // The 20 ms limit lets the loop notice stop_ and run Tick even when no socket has news.
        int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 20);
        for (int i = 0; i < n; ++i) OnEvent(events[i].data.u64, events[i].events);
        if (Clock::now() >= nextTick) {
            Tick();
            nextTick = Clock::now() + kTick;
        }
    }
}

void ConnectionSwarm::OnEvent(size_t index, unsigned events) {
    Connection& c = connections_[index];
    if (c.fd < 0) return;
    // Each call must be followed by a return: afterwards the slot is empty or already holds a new
    // socket. counted is read before OpenConnection resets it.
    auto lost = [&] {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        close(c.fd);
        c.fd = -1;
        if (c.counted) --ready_;
        ++closed_;
        // An attacker and a game come back; an idle player stays away.
        if (kind_ != Kind::Idle && !stop_) OpenConnection(index);
    };
    if (!c.connected && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) return lost();
        c.connected = true;
        // Stops asking for EPOLLOUT. An open socket is nearly always writable, so epoll_wait would
        // return at once each time and keep the thread spinning.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = index;
        epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event);
        std::string first = kind_ == Kind::Idle ? kHealth : kind_ == Kind::Slowloris ? kSlowStart : requests_[index];
        if (!SendAll(c.fd, first)) return lost();
        // Tick passes over connections that await an answer; Slowloris never awaits one, so its
        // header lines keep going out.
        c.awaiting = kind_ != Kind::Slowloris;
        c.nextAt = Clock::now() + kSlowLineEvery;
        // An idle connection counts only once its answer has arrived, further down.
        if (kind_ != Kind::Idle) {
            c.counted = true;
            ++ready_;
        }
    }
    if (events & EPOLLIN) {
        char buffer[8192];
        for (;;) {
            ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return lost();
            if (got < 0) break;
            c.received.append(buffer, static_cast<size_t>(got));
        }
        // One read may bring several answers or part of one; the incomplete rest stays in received
        // for the next event.
        while (size_t whole = WholeAnswer(c.received)) {
            bool held = c.received.substr(0, whole).find("x-push-wait") != std::string::npos;
            c.received.erase(0, whole);
            c.awaiting = false;
            ++answers_;
            if (kind_ == Kind::Idle && !c.counted) {
                c.counted = true;
                ++ready_;
            }
            c.nextAt = Clock::now() + (held ? kPushFloor : kPushInterval);
        }
    }
    if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) return lost();
}

void ConnectionSwarm::Tick() {
    auto now = Clock::now();
    for (size_t i = 0; i < connections_.size(); ++i) {
        Connection& c = connections_[i];
        if (c.fd < 0 || !c.connected || c.awaiting || now < c.nextAt) continue;
        if (kind_ == Kind::Slowloris) {
            SendAll(c.fd, "X-Slow-" + std::to_string(c.line++) + ": 1\r\n");
            c.nextAt = now + kSlowLineEvery;
        } else if (kind_ == Kind::PushPoll) {
            // If the send fails, awaiting stays false and nextAt lies in the past, so the next
            // tick tries again.
            if (SendAll(c.fd, requests_[i])) c.awaiting = true;
        }
    }
}

double FreshRequestMs(int port, int timeoutMs) {
    auto start = Clock::now();
    // What remains of one budget shared by connect, send and all reads: 1200 ms into a limit of
    // 5000 leaves 3800.
    auto left = [&] {
        return timeoutMs -
               static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    int fd = StartConnect(port, "127.0.0.1");
    if (fd < 0) return -1;
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // A writable socket only means that the connect has ended; SO_ERROR tells whether it
    // succeeded. The max is needed because poll waits without limit on a negative time.
    bool ok = poll(&wait, 1, std::max(0, left())) > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
              error == 0 && SendAll(fd, kHealth);
    std::string received;
    while (ok && WholeAnswer(received) == 0) {
        wait = {fd, POLLIN, 0};
        if (left() <= 0 || poll(&wait, 1, left()) <= 0) {
            ok = false;
            break;
        }
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            ok = false;
            break;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    // A whole answer with a status other than 200 counts as failed too.
    ok = ok && received.rfind("HTTP/1.1 200", 0) == 0;
    return ok ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : -1;
}

}  // namespace qf::server::bench
