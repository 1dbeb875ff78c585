#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "server/core/ConcurrencyGate.h"
#include "server/core/DiskWatch.h"
#include "server/core/RateLimiter.h"
#include "server/core/Response.h"
#include "server/core/ServiceSettings.h"
#include "server/core/TokenSigner.h"
#include "server/storage/SqlDatabase.h"

namespace qf::server {

// What the requests of one Service share in memory: the slots of costly work, the watch on the disk,
// and the stand-in hash that a sign-in with an unknown name is checked against, so that it costs what a
// wrong password costs.
struct ServiceGates {
    ServiceGates(const ServiceSettings& settings, int passwordSlots, int intakeSlots)
        : passwords(passwordSlots), intake(intakeSlots), disk(settings) {}

    ConcurrencyGate passwords;
    ConcurrencyGate intake;
    DiskWatch disk;
    std::once_flag unknownNameHashOnce;
    std::string unknownNameHash;
};

// What every API handler needs for one request: settings, database, token signer and the request's time.
class ServiceContext {
public:
    ServiceContext(const ServiceSettings& settings, SqlDatabase& db, const TokenSigner& signer, ServiceGates& gates,
                   int64_t now, RateLimiter::Caller caller)
        : settings(settings), db(db), signer(signer), gates(gates), now(now), caller_(std::move(caller)) {}

    // Counts this request against the rate limits, once; answers the refusal when a limit is passed.
    // Handlers that work before their first transaction (a password hash) call it first.
    std::optional<Response> Admit() const;
    // The signed-in caller, empty before sign-in.
    const std::string& Uid() const { return caller_.uid; }
    // The caller's address as limits count it (an IPv6 address by its /64).
    const std::string& Address() const { return caller_.address; }
    // True once the request has been counted.
    bool Admitted() const { return admitted_; }

    // Runs work in one transaction that commits only when the answer is a success, so a refused request
    // changes nothing. The request is counted first if it was not yet: on SQLite in the same transaction
    // (its counts survive a refusal through a savepoint), elsewhere in a short one of its own.
    Response Transact(const std::function<Response(SqlTransaction&)>& work) const;
    // As Transact, for a signed-in caller whose account must still exist (401 otherwise); for reads.
    Response TransactAs(const std::string& uid, const std::function<Response(SqlTransaction&)>& work) const;
    // As TransactAs, for work that writes anything of the caller's: it holds the caller's account for the
    // transaction, so deleting that account waits for it (and a write arriving after the deletion finds no
    // account). With a record key, writers of that record are serialised too (see SqlTransaction::LockRecord).
    Response WriteAs(const std::string& uid, const std::function<Response(SqlTransaction&)>& work,
                     const std::string& lockRecord = "") const;
    // Holds uid's account and its record users/<uid> against every writer until the transaction ends;
    // answers false when the account is gone. The first statement of an account's deletion.
    static bool HoldForDeletion(SqlTransaction& tx, const std::string& uid);

    const ServiceSettings& settings;
    SqlDatabase& db;
    const TokenSigner& signer;
    ServiceGates& gates;
    const int64_t now;

private:
    RateLimiter::Caller caller_;
    mutable bool admitted_ = false;
};

}  // namespace qf::server
