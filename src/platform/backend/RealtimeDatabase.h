#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/Pending.h"

// A node read from the database: its value (null when absent) and its version tag.
struct DataSnapshot {
    nlohmann::json value;
    std::string etag;
};

// One child of an ordered query.
struct DataChild {
    std::string key;
    nlohmann::json value;
};

// How a transaction ended: committed with the value written, or aborted by its function.
struct TransactionResult {
    bool committed = false;
    nlohmann::json value;  // the value written, or the current value when aborted
};

// The number node of an atomic add, before and after.
struct IncrementResult {
    std::int64_t before = 0;
    std::int64_t after = 0;
};

// The hosted JSON tree. Paths are keys joined by "/" ("users/abc/Shared ID"); a key is 1 to 128
// bytes without . # $ [ ] / or control characters. A path that breaks this fails without a request.
class RealtimeDatabase {
public:
    // A transaction's function: the new value for the current one, or nothing to abort.
    // It may run several times when other writers get in first.
    using TransactionFunction = std::function<std::optional<nlohmann::json>(const nlohmann::json& current)>;

    // Conflicts a transaction retries after its first attempt before it gives up.
    static constexpr int kTransactionRetries = 25;
    // The longest id of an increment.
    static constexpr std::size_t kMaxIncrementIdLength = 64;

    // True when id may name an increment: empty (none) or 1 to kMaxIncrementIdLength bytes of
    // ASCII letters, digits, '-' and '_'.
    static bool IsIncrementId(const std::string& id) {
        if (id.size() > kMaxIncrementIdLength) return false;
        for (char c : id) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
            if (!plain) return false;
        }
        return true;
    }

    virtual ~RealtimeDatabase() = default;

    virtual PendingPtr<DataSnapshot> Get(const std::string& path) = 0;
    // Writes the node; null removes it.
    virtual PendingPtr<void> Set(const std::string& path, const nlohmann::json& value) = 0;
    // Writes the named children of an object and leaves the others.
    virtual PendingPtr<void> UpdateChildren(const std::string& path, const nlohmann::json& children) = 0;
    virtual PendingPtr<void> Remove(const std::string& path) = 0;
    // Reads the node, runs function over it and writes the result only if nobody wrote in between.
    virtual PendingPtr<TransactionResult> RunTransaction(const std::string& path, TransactionFunction function) = 0;
    // Adds by to a number node atomically; a missing node counts as 0. A non-empty id (at most
    // kMaxIncrementIdLength bytes of letters, digits, - and _) makes a repeat harmless: the server
    // applies an id once and answers a repeat of it with the first result.
    virtual PendingPtr<IncrementResult> Increment(const std::string& path, std::int64_t by,
                                                  const std::string& id = {}) = 0;
    // The last limit children of path that have orderByChild, ascending by (that child's value, key).
    virtual PendingPtr<std::vector<DataChild>> QueryLimitToLast(const std::string& path,
                                                                const std::string& orderByChild, int limit) = 0;
    // How many children of path have orderByChild with (value, key) at or after (startAtValue, startAtKey).
    virtual PendingPtr<std::int64_t> QueryCountFrom(const std::string& path, const std::string& orderByChild,
                                                    double startAtValue, const std::string& startAtKey) = 0;
};
