#pragma once

#include <map>
#include <string>

#include "server/core/ServiceContext.h"

namespace qf::server {

// Remote configuration: text parameters that operators set and the game fetches in one request.
class ConfigApi {
public:
    static Response Get(const ServiceContext& ctx, const std::string& uid);
    // Sets (or with an empty value, still sets to "") one parameter; answers false with error when refused.
    static bool Set(SqlDatabase& db, const std::string& key, const std::string& value, std::string* error);
    // Every parameter by name.
    static std::map<std::string, std::string> List(SqlDatabase& db);
};

}  // namespace qf::server
