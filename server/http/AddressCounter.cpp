/*
 * Holds a map entry only for keys with a counted connection, so the map shrinks again as
 * connections close; one mutex guards it.
 */
#include "server/http/AddressCounter.h"

namespace qf::server {

bool AddressCounter::TryAdd(const std::string& key) {
    std::lock_guard lock(mutex_);
    int& count = open_[key];
    if (count >= cap_) {
        // The lookup above created a zero entry, which a cap of 0 would otherwise leave behind.
        if (count == 0) open_.erase(key);
        return false;
    }
    ++count;
    return true;
}

void AddressCounter::Remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = open_.find(key);
    if (found == open_.end()) return;
    if (--found->second <= 0) open_.erase(found);
}

int AddressCounter::Count(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = open_.find(key);
    return found == open_.end() ? 0 : found->second;
}

}  // namespace qf::server
