#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/core/RateLimiter.h"
#include "server/core/Response.h"
#include "server/core/ServiceSettings.h"
#include "server/core/TokenSigner.h"
#include "server/storage/SqlDatabase.h"

namespace qf::server {

// What every API handler needs for one request: settings, database, token signer and the request's time.
class ServiceContext {
public:
    ServiceContext(const ServiceSettings& settings, SqlDatabase& db, const TokenSigner& signer, int64_t now,
                   RateLimiter::Caller caller)
        : settings(settings), db(db), signer(signer), now(now), caller_(std::move(caller)) {}

    // Counts this request against the rate limits, once; answers the refusal when a limit is passed.
    // Handlers that work before their first transaction (a password hash) call it first.
    std::optional<Response> Admit() const;
    // The signed-in caller, empty before sign-in.
    const std::string& Uid() const { return caller_.uid; }
    // True once the request has been counted.
    bool Admitted() const { return admitted_; }

    // Runs work in one transaction that commits only when the answer is a success, so a refused request
    // changes nothing. The request is counted first if it was not yet: on SQLite in the same transaction
    // (its counts survive a refusal through a savepoint), elsewhere in a short one of its own.
    Response Transact(const std::function<Response(SqlTransaction&)>& work) const;
    // As Transact, for a signed-in caller whose account must still exist (401 otherwise); with a record
    // key, writers of that record are serialised for the transaction (see SqlTransaction::LockRecord).
    Response TransactAs(const std::string& uid, const std::function<Response(SqlTransaction&)>& work,
                        const std::string& lockRecord = "") const;

    const ServiceSettings& settings;
    SqlDatabase& db;
    const TokenSigner& signer;
    const int64_t now;

private:
    RateLimiter::Caller caller_;
    mutable bool admitted_ = false;
};

}  // namespace qf::server
