#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/core/Response.h"
#include "server/core/ServiceSettings.h"
#include "server/core/TokenSigner.h"
#include "server/storage/SqlDatabase.h"

namespace qf::server {

// What every API handler needs for one request: settings, database, token signer and the request's time.
class ServiceContext {
public:
    ServiceContext(const ServiceSettings& settings, SqlDatabase& db, const TokenSigner& signer, int64_t now)
        : settings(settings), db(db), signer(signer), now(now) {}

    // Runs work in one transaction that commits only when the answer is a success, so a refused request
    // changes nothing.
    Response Transact(const std::function<Response(SqlTransaction&)>& work) const;
    // As Transact, for a signed-in caller whose account must still exist (401 otherwise).
    Response TransactAs(const std::string& uid, const std::function<Response(SqlTransaction&)>& work) const;

    const ServiceSettings& settings;
    SqlDatabase& db;
    const TokenSigner& signer;
    const int64_t now;
};

}  // namespace qf::server
