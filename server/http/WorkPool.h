#pragma once

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <optional>
#include <type_traits>

namespace qf::server {

// The threads that may block (on the database, on a password hash): a fixed number of them and a bounded
// queue in front, so that a flood of requests waits or is turned away instead of growing threads.
class WorkPool {
public:
    WorkPool(int threads, int queueLimit);
    ~WorkPool();

    // Runs work on a pool thread and resumes the caller on its own executor with the result; nullopt at once
    // when the queue is full.
    template <class Work>
    boost::asio::awaitable<std::optional<std::invoke_result_t<Work&>>> Run(Work work) {
        if (pending_.fetch_add(1) >= limit_) {
            --pending_;
            co_return std::nullopt;
        }
        struct Done {
            std::atomic<int>& pending;
            ~Done() { --pending; }
        } done{pending_};
        co_return co_await boost::asio::co_spawn(pool_, RunWork(std::move(work)), boost::asio::use_awaitable);
    }

    // Waits for the work in progress and stops the threads.
    void Join();
    // Work running or waiting.
    int Pending() const { return pending_.load(); }

private:
    template <class Work>
    static boost::asio::awaitable<std::invoke_result_t<Work&>> RunWork(Work work) {
        co_return work();
    }

    boost::asio::thread_pool pool_;
    int limit_;
    std::atomic<int> pending_{0};
};

}  // namespace qf::server
