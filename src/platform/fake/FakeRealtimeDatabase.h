#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/RealtimeDatabase.h"

class Reachability;

// The hosted JSON tree held in memory. Requests complete on the next Poll, never inside the call,
// and see the tree as it is then: they fail with "no network" while the network is off, and with
// failWith when a test sets it, as a refusing server would.
class FakeRealtimeDatabase : public RealtimeDatabase {
public:
    // The whole tree; tests read and write it directly.
    nlohmann::json root = nlohmann::json::object();
    std::string failWith;
    // Each request as "METHOD path", in the order sent.
    std::vector<std::string> requests;
    // Refuses a request for good, as a rule of the server would: answers the error for a method and
    // path ("SET", "INCREMENT", ...), or empty to let it through.
    std::function<std::string(const std::string& method, const std::string& path)> refuse;
    // The next this many writes and increments are applied but their answer is lost on the way back.
    int loseAnswers = 0;
    // The first result of each increment id, answered again on a repeat.
    std::map<std::string, IncrementResult> appliedIncrements;

    explicit FakeRealtimeDatabase(const Reachability& network) : network(network) {}

    PendingPtr<DataSnapshot> Get(const std::string& path) override;
    PendingPtr<void> Set(const std::string& path, const nlohmann::json& value) override;
    PendingPtr<void> UpdateChildren(const std::string& path, const nlohmann::json& children) override;
    PendingPtr<void> Remove(const std::string& path) override;
    PendingPtr<TransactionResult> RunTransaction(const std::string& path, TransactionFunction function) override;
    PendingPtr<IncrementResult> Increment(const std::string& path, std::int64_t by,
                                          const std::string& id = {}) override;
    PendingPtr<std::vector<DataChild>> QueryLimitToLast(const std::string& path, const std::string& orderByChild,
                                                        int limit) override;
    PendingPtr<std::int64_t> QueryCountFrom(const std::string& path, const std::string& orderByChild,
                                            double startAtValue, const std::string& startAtKey) override;

    // The node at path, null when absent.
    nlohmann::json Value(const std::string& path) const;
    // Writes the node at path (null removes it), creating the objects above it.
    void Write(const std::string& path, const nlohmann::json& value);

    void Poll();

private:
    // Runs `work` on the next Poll with the keys of path, or rejects the request there.
    template <class T>
    PendingPtr<T> Queue(std::string method, const std::string& path,
                        std::function<void(const std::vector<std::string>& keys, Pending<T>& pending)> work);

    const Reachability& network;
    std::vector<std::function<void()>> queued;
};
