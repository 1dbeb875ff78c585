#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/core/Request.h"
#include "server/core/ServiceContext.h"

namespace qf::server {

// The realtime database over HTTP: reads, writes, updates, removals, increments, conditional writes
// with version tags, and the leaderboard queries, all behind the access rules.
class DatabaseApi {
public:
    // Serves /v1/db/<encodedPath> for the signed-in uid; query holds the decoded query parameters.
    static Response Handle(const ServiceContext& ctx, const Request& request, const std::string& uid,
                           const std::string& encodedPath, const std::map<std::string, std::string>& query);

    // The version tag of a value: a digest of its canonical JSON, the same in every server process.
    static std::string ETag(const nlohmann::json& value);

private:
    static Response Get(const ServiceContext& ctx, const std::string& uid, const std::vector<std::string>& path);
    static Response Query(const ServiceContext& ctx, const std::string& uid, const std::vector<std::string>& path,
                          const std::map<std::string, std::string>& query);
    static Response Put(const ServiceContext& ctx, const std::string& uid, const std::vector<std::string>& path,
                        nlohmann::json value, const std::string* ifMatch);
    static Response Patch(const ServiceContext& ctx, const std::string& uid, const std::vector<std::string>& path,
                          const nlohmann::json& children);
    static Response Increment(const ServiceContext& ctx, const std::string& uid, const std::vector<std::string>& path,
                              const nlohmann::json& body);
    // A referral: another player raises users/<sharer>/Boost by one and is recorded under its Shared ID,
    // in one statement, so that many referees crediting one sharer at once never have to retry.
    using Work = std::function<Response(SqlTransaction&)>;
    // Wraps the work of an increment so that it is applied once per id of the caller's.
    using Once = std::function<Work(Work)>;
    static Response Credit(const ServiceContext& ctx, const std::string& uid, const std::vector<std::string>& path,
                           int64_t by, const Once& once);
    // True when id may name an increment: 1 to 64 ASCII letters, digits, '-' or '_'.
    static bool IsIncrementId(const std::string& id);
};

}  // namespace qf::server
