#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/TestDatabase.h"
#include "server/core/Service.h"
#include "server/fuzz/FuzzSession.h"

namespace qf::server::fuzz {

// A Service on one storage that every fuzz input starts afresh on: emptied tables, three signed-in
// players (two with records), a game account and a world total, all at a fixed time.
class FuzzBackend {
public:
    // nullptr with *why set when the storage is not there (no PostgreSQL cluster).
    static std::unique_ptr<FuzzBackend> Open(test::Storage storage, std::string* why);

    // Empties the database and sets the starting state up again.
    void Reset();
    // Runs one step; answers what both storages must agree on: the status of its request (0 for a step
    // that sends none) and the numbers it answered (counts, totals before and after). Stops the process
    // on an answer the protocol never gives.
    std::string Run(const FuzzStep& step, FuzzMemory& memory);
    // Stops the process when the books no longer balance: the rank index against the rows, the world total
    // against the players' additions, records and ranks against accounts, tree counts against the ledger.
    void CheckBooks();

    const std::vector<std::string>& Uids() const { return uids_; }
    const std::string& Name() const { return name_; }

private:
    FuzzBackend() = default;
    Response Send(const std::string& method, const std::string& target, const std::string& body, int who);

    std::string name_;
    std::unique_ptr<test::TestDatabase> db_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<TokenSigner> signer_;
    std::vector<std::string> tables_;
    std::vector<std::string> uids_;
    int64_t now_ = 0;
};

}  // namespace qf::server::fuzz
