#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace qf::server {

// Counts the open connections of each address against a cap, by the keys of ClientAddress (an IPv6 /64
// counts as one address).
class AddressCounter {
public:
    explicit AddressCounter(int capPerAddress) : cap_(capPerAddress) {}

    // Counts one more connection of key unless it already holds the cap; answers whether it was counted.
    bool TryAdd(const std::string& key);
    // Forgets one connection of key.
    void Remove(const std::string& key);
    // Connections counted for key.
    int Count(const std::string& key) const;

private:
    int cap_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int> open_;
};

}  // namespace qf::server
