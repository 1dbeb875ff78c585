/*
 * Keeps the requests that wait for push messages in a map by token and wakes them when asked. Add
 * and Remove frame one wait, and the ringing calls in between cancel its timer. The lock guards
 * the map alone, since a ring merely posts to the waiter's executor.
 */
#include "server/http/PushWaiters.h"

#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

namespace qf::server {

void PushWaiters::Waiter::Ring() {
    // Only the first ring since the last Rearm posts a cancel, so repeated rings cost nothing.
    if (rung_.exchange(true)) return;
    // The timer is not thread-safe: it is cancelled on its own executor, where the waiting coroutine runs.
    boost::asio::post(timer.get_executor(), [self = shared_from_this()] { self->timer.cancel(); });
}

std::shared_ptr<PushWaiters::Waiter> PushWaiters::Add(const std::string& token,
                                                      const boost::asio::any_io_executor& executor) {
    auto waiter = std::make_shared<Waiter>(token, executor);
    std::lock_guard lock(mutex_);
    waiting_.emplace(token, waiter);
    return waiter;
}

void PushWaiters::Remove(const std::shared_ptr<Waiter>& waiter) {
    std::lock_guard lock(mutex_);
    auto [first, last] = waiting_.equal_range(waiter->token);
    // Several requests can wait under one token, so the entry is matched by pointer.
    for (auto it = first; it != last; ++it) {
        if (it->second == waiter) {
            waiting_.erase(it);
            return;
        }
    }
}

void PushWaiters::Ring(const std::vector<std::string>& tokens) {
    std::lock_guard lock(mutex_);
    for (const auto& token : tokens) {
        auto [first, last] = waiting_.equal_range(token);
        for (auto it = first; it != last; ++it) it->second->Ring();
    }
}

void PushWaiters::RingAll() {
    std::lock_guard lock(mutex_);
    for (auto& [token, waiter] : waiting_) waiter->Ring();
}

size_t PushWaiters::Size() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

bool PushWaiters::HoldsNoMessage(const Response& response) {
    if (response.status != 200) return false;
    // Parsing without exceptions yields a discarded value for bad JSON, which is not an object.
    auto answer = nlohmann::json::parse(response.body, nullptr, false);
    if (!answer.is_object()) return false;
    auto messages = answer.find("messages");
    return messages != answer.end() && messages->is_array() && messages->empty();
}

}  // namespace qf::server
