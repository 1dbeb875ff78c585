/*
 * Talks to a loopback server over a plain socket, so that tests control the exact bytes sent and
 * can see the connection end. Received bytes collect in pending_, from which ReadAnswer cuts one
 * whole answer at a time and keeps the surplus for its next call. ClosedByServer and StillOpen
 * look at the socket alone and ignore pending_. An fd_ of -1 marks a connection that could not be
 * made, and the methods then report failure without waiting.
 */
#include "server/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace qf::server::test {

RawConnection::RawConnection(int port, const std::string& source) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    int yes = 1;
    // Small pieces go out at once instead of waiting for earlier ones to be acknowledged, which
    // matters when a test sends a request in parts.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (!source.empty()) {
        // The port stays 0, so the kernel picks a free one on the given address.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close(fd_);
            // Keeps the destructor from closing the same number again, which may belong to another
            // descriptor by then.
            fd_ = -1;
            return;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(const std::string& text) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < text.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error here instead of a SIGPIPE that would end the process.
        ssize_t n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

int RawConnection::ReadAnswer(std::string* answer, int waitSeconds) {
    // One deadline covers the whole answer, so a server that trickles bytes cannot extend the
    // wait.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    for (;;) {
        size_t headEnd = pending_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::string head = pending_.substr(0, headEnd);
            size_t length = 0;
            // Starting at the first line break skips the status line. On the last header find
            // gives npos, and substr cuts the oversized length at the end of head.
            for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
                std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
                if (line.size() > 15 && strncasecmp(line.c_str(), "content-length:", 15) == 0) {
                    length = std::strtoul(line.c_str() + 15, nullptr, 10);
                }
            }
            // An interim 100 Continue has no body and is not the answer.
            bool interim = head.rfind("HTTP/1.1 1", 0) == 0;
            if (pending_.size() >= headEnd + 4 + length) {
                std::string whole = pending_.substr(0, headEnd + 4 + length);
                // Bytes after this answer stay in pending_, so a following answer that is already
                // here is found without another read.
                pending_.erase(0, whole.size());
                if (interim) continue;
                if (answer) *answer = whole;
                // In "HTTP/1.1 200" the status starts at index 9.
                return whole.size() > 12 ? std::atoi(whole.c_str() + 9) : 0;
            }
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now()).count());
        pollfd wait{fd_, POLLIN, 0};
        if (fd_ < 0 || left <= 0 || poll(&wait, 1, left) <= 0) return 0;
        char buffer[4096];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

bool RawConnection::ClosedByServer(int waitMs) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (fd_ >= 0) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now()).count());
        pollfd wait{fd_, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, left) <= 0) return false;
        char buffer[4096];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        // Data before the close is dropped and the loop goes on, since a server may send a last
        // answer first. End of stream and a reset both count as closed.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        if (n < 0 && errno != EINTR && errno != EAGAIN) return true;
    }
    return false;
}

bool RawConnection::StillOpen() {
    if (fd_ < 0) return false;
    pollfd wait{fd_, POLLIN, 0};
    if (poll(&wait, 1, 0) == 0) return true;
    char byte;
    // A readable socket can mean data or the end. Peeking tells them apart and leaves the byte for
    // ReadAnswer.
    ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

long RawConnection::RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read again because setrlimit may fail; the result is the limit in force.
    getrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<long>(limit.rlim_cur);
}

}  // namespace qf::server::test
