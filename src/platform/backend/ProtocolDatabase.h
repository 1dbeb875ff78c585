#pragma once

#include "platform/backend/ProtocolClient.h"
#include "platform/backend/RealtimeDatabase.h"

// The realtime database over the protocol; every call is made as the signed-in user.
class ProtocolDatabase : public RealtimeDatabase {
public:
    explicit ProtocolDatabase(ProtocolClient& client);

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

private:
    // One optimistic write of a transaction: function over current, written if the tag still holds.
    void Attempt(PendingPtr<TransactionResult> pending, std::string target, TransactionFunction function,
                 const nlohmann::json& current, std::string etag, int retriesLeft);

    ProtocolClient& client;
};
