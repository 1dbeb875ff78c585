#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <unordered_set>
#include <memory>
#include <mutex>

namespace qf::server {

// The open connections, so that a stopping server can close those that wait for a request.
class SessionRegistry {
public:
    // One connection: interrupt runs on its executor, between two of its steps, and is cleared when it ends.
    struct Entry {
        boost::asio::any_io_executor executor;
        std::function<void()> interrupt;
    };

    std::shared_ptr<Entry> Add(const boost::asio::any_io_executor& executor);
    void Remove(const std::shared_ptr<Entry>& entry);
    // Runs every connection's interrupt on its own executor.
    void InterruptAll();

private:
    std::mutex mutex_;
    std::unordered_set<std::shared_ptr<Entry>> entries_;
};

}  // namespace qf::server
