/*
 * Holds the open connections in a set under a mutex and posts each one's interrupt to its own
 * executor.
 */
#include "server/http/SessionRegistry.h"

#include <boost/asio/post.hpp>

namespace qf::server {

std::shared_ptr<SessionRegistry::Entry> SessionRegistry::Add(const boost::asio::any_io_executor& executor) {
    auto entry = std::make_shared<Entry>(Entry{executor, {}});
    std::lock_guard lock(mutex_);
    entries_.insert(entry);
    return entry;
}

void SessionRegistry::Remove(const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex_);
    entries_.erase(entry);
}

void SessionRegistry::InterruptAll() {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        boost::asio::post(entry->executor, [entry] {
            // Tested here, on the executor, because the connection may have ended since the post;
            // the captured entry keeps it alive.
            if (entry->interrupt) entry->interrupt();
        });
    }
}

}  // namespace qf::server
