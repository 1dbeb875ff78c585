#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "server/core/Request.h"
#include "server/core/Response.h"
#include "server/core/ServiceContext.h"
#include "server/core/ServiceSettings.h"
#include "server/core/TokenSigner.h"
#include "server/storage/SqlDatabase.h"

namespace qf::server {

// The backend's router: every request of the protocol, over HTTP or in-process, ends here. It keeps no
// shared state in memory (counters, codes, tokens all live in the database; only the bounds on costly
// work at once are per process), so several processes may serve one database, and it is safe to call
// from many threads at once.
class Service {
public:
    // Opens the database (creating its tables) and the signing secret; nullptr with error on failure.
    static std::unique_ptr<Service> Open(const ServiceSettings& settings, std::string* error);

    // Answers one request; never throws.
    Response Handle(const Request& request);

    // The database, for the operator commands that work on it directly.
    SqlDatabase& Database() { return *db_; }
    const ServiceSettings& Settings() const { return settings_; }
    // Unix seconds by the configured clock.
    int64_t Now() const;
    // Housekeeping: rolls up old analytics, clears expired rows and hands freed memory back to the system.
    // Handle runs it every maintenanceSeconds on its own; it is safe to call at any time.
    void Maintain();
    // The bounds on costly work and the disk watch this Service's requests share.
    ServiceGates& Gates() { return gates_; }

private:
    Service(ServiceSettings settings, std::unique_ptr<SqlDatabase> db, std::string secret);
    Response Route(const Request& request);
    Response Dispatch(const ServiceContext& ctx, const Request& request, const std::string& path,
                      const std::string& rawQuery);

    Response Health(int64_t now) const;
    void MaintainWhenDue(int64_t now);

    ServiceSettings settings_;
    std::unique_ptr<SqlDatabase> db_;
    TokenSigner signer_;
    ServiceGates gates_;
    std::atomic<int64_t> nextMaintenance_{0};
};

}  // namespace qf::server
