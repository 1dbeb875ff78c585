/*
 * Assembles a backend that talks to a server core in the same process. It prepares the data
 * directory, opens the service on a SQLite file there, fills in the options left empty and puts an
 * EmbeddedTransport under a ProtocolBackend. Each step needs the one before it, and a failed one
 * returns nullptr with the reason in *error.
 */
#include "platform/embedded/EmbeddedBackend.h"

#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/backend/ProtocolBackend.h"
#include "platform/embedded/EmbeddedTransport.h"
#include "server/core/Service.h"

std::unique_ptr<Backend> MakeEmbeddedBackend(const std::string& dataDir, BackendOptions options, std::string* error) {
    if (dataDir.empty()) {
        *error = "the embedded backend needs a data directory";
        return nullptr;
    }
    std::filesystem::path dir(dataDir);
    std::error_code failure;
    if (!std::filesystem::exists(dir, failure)) {
        std::filesystem::create_directories(dir, failure);
        if (failure) {
            *error = "cannot create the data directory " + dataDir + ": " + failure.message();
            return nullptr;
        }
        // Only a directory created here is narrowed to its owner; an existing one keeps its
        // permissions.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, failure);
    }

    qf::server::ServiceSettings settings;
    settings.database = "sqlite:" + (dir / kEmbeddedDatabaseFile).string();
    settings.dataDir = dataDir;
    // Request limits keep players from crowding a shared server; in-process there is only this player.
    settings.requestsPerMinutePerUid = std::numeric_limits<std::int64_t>::max();
    settings.requestsPerMinutePerAddress = std::numeric_limits<std::int64_t>::max();
    std::shared_ptr<qf::server::Service> service = qf::server::Service::Open(settings, error);
    if (!service) return nullptr;

    // The service has to be read before the return statement moves it into the transport. Values
    // set by the caller win.
    if (options.publicBaseUrl.empty()) options.publicBaseUrl = service->Settings().publicUrl;
    if (options.sessionFile.empty()) options.sessionFile = (dir / kEmbeddedSessionFile).string();
    return std::make_unique<ProtocolBackend>(std::make_unique<EmbeddedTransport>(std::move(service)), std::move(options));
}
