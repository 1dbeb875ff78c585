#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qf::server::bench {

// Many client connections to one server on loopback, all driven by one epoll thread, as a crowd of
// players (or an attacker) holds them. Connections come from 127.0.0.2 upward, perSource from each
// address, so that a per-address cap sees a crowd behind many addresses.
class ConnectionSwarm {
public:
    enum class Kind {
        // Asks once (GET /v1/health) and then keeps the connection open without a word.
        Idle,
        // Sends a header that never ends, one line every second; reconnects when the server closes.
        Slowloris,
        // Asks for push messages with a wait; asks again at once when the server held the ask, else after
        // five seconds, as the game does. Each connection signs in with its own token (request text).
        PushPoll,
    };

    // requests: for PushPoll, the request text of each connection; unused otherwise.
    ConnectionSwarm(int port, Kind kind, int count, int perSource, std::vector<std::string> requests = {});
    ~ConnectionSwarm();
    ConnectionSwarm(const ConnectionSwarm&) = delete;
    ConnectionSwarm& operator=(const ConnectionSwarm&) = delete;

    // Waits up to patienceSeconds until every connection is established (Idle: answered); answers whether they were.
    bool Settle(int patienceSeconds);
    // Connections established now (Idle: answered and not closed since).
    int Ready() const { return ready_.load(); }
    // Answers received in all.
    long Answers() const { return answers_.load(); }
    // Connections the server closed.
    long ClosedByServer() const { return closed_.load(); }

private:
    struct Connection;
    void Loop();
    void OpenConnection(size_t index);
    void OnEvent(size_t index, unsigned events);
    void Tick();

    int port_;
    Kind kind_;
    int perSource_;
    std::vector<std::string> requests_;
    std::vector<Connection> connections_;
    int epoll_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> ready_{0};
    std::atomic<long> answers_{0};
    std::atomic<long> closed_{0};
    std::thread thread_;
};

// One fresh request (GET /v1/health on a new connection from 127.0.0.1): milliseconds from connect to the
// whole answer, or a negative number when it did not come within timeoutMs.
double FreshRequestMs(int port, int timeoutMs);

}  // namespace qf::server::bench
