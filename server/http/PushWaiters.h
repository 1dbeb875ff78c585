#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/core/Response.h"

namespace qf::server {

// The devices whose GET /v1/push/messages waits on its open connection for a first message, by token.
// Whoever notices new messages rings their tokens; a ring from any thread ends the wait on the waiter's executor.
class PushWaiters {
public:
    // One waiting request; its timer runs on the executor of the connection that waits.
    class Waiter : public std::enable_shared_from_this<Waiter> {
    public:
        Waiter(std::string token, const boost::asio::any_io_executor& executor)
            : token(std::move(token)), timer(executor) {}

        // Ends the wait, from any thread.
        void Ring();
        bool Rung() const { return rung_.load(); }
        // Forgets a ring before the next look at the queue: a ring can be for messages already taken.
        void Rearm() { rung_ = false; }

        const std::string token;
        // Waits until the wait's end or a ring; touched only on its executor.
        boost::asio::steady_timer timer;

    private:
        std::atomic<bool> rung_{false};
    };

    // Registers a wait for token before its first look at the queue, so that no message queued after that look is
    // missed.
    std::shared_ptr<Waiter> Add(const std::string& token, const boost::asio::any_io_executor& executor);
    void Remove(const std::shared_ptr<Waiter>& waiter);
    // Rings every waiter of these tokens.
    void Ring(const std::vector<std::string>& tokens);
    // Rings every waiter: the server stops.
    void RingAll();
    // Waiters registered now.
    size_t Size() const;

    // Whether a push answer holds no message, so that a waiting request should go on waiting.
    static bool HoldsNoMessage(const Response& response);

private:
    mutable std::mutex mutex_;
    std::unordered_multimap<std::string, std::shared_ptr<Waiter>> waiting_;
};

}  // namespace qf::server
