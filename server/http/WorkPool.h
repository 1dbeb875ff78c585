#pragma once

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <optional>
#include <type_traits>

#include "server/http/ResumableExecutor.h"

namespace qf::server {

// The threads that may block (on the database, on a password hash): a fixed number of them and a bounded
// queue in front, so that a flood of requests waits or is turned away instead of growing threads.
class WorkPool {
public:
    WorkPool(int threads, int queueLimit);
    ~WorkPool();

    // Runs work on a pool thread and resumes the caller with the result through the caller's executor, from
    // that pool thread (so a connection's strand may go on there; see ResumableExecutor); nullopt at once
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
        using Result = std::invoke_result_t<Work&>;
        co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                        void(std::exception_ptr, Result)>(
            [this](auto handler, Work work) {
                auto guard = boost::asio::make_work_guard(boost::asio::get_associated_executor(handler));
                boost::asio::post(pool_, [handler = std::move(handler), work = std::move(work),
                                          guard = std::move(guard)]() mutable {
                    std::exception_ptr failure;
                    Result result{};
                    try {
                        result = work();
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    auto executor = guard.get_executor();
                    ResumeHere here;
                    boost::asio::dispatch(executor, [handler = std::move(handler), failure, result = std::move(result)]() mutable {
                        std::move(handler)(failure, std::move(result));
                    });
                });
            },
            boost::asio::use_awaitable, std::move(work));
    }

    // Waits for the work in progress and stops the threads.
    void Join();
    // Work running or waiting.
    int Pending() const { return pending_.load(); }

private:
    boost::asio::thread_pool pool_;
    int limit_;
    std::atomic<int> pending_{0};
};

}  // namespace qf::server
