/*
 * Keeps named text parameters as rows of remote_config. Get answers them to a player as one JSON
 * object, while Set and List work straight on the database without a caller.
 */
#include "server/core/ConfigApi.h"

#include "server/core/Reply.h"
#include "server/core/TextRules.h"

namespace qf::server {
namespace {

std::map<std::string, std::string> ReadAll(SqlTransaction& tx) {
    std::map<std::string, std::string> out;
    for (const auto& row : tx.Query("SELECT name, value FROM remote_config ORDER BY name")) out[row.Text(0)] = row.Text(1);
    return out;
}

}  // namespace

Response ConfigApi::Get(const ServiceContext& ctx, const std::string& uid) {
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        nlohmann::json parameters = nlohmann::json::object();
        for (const auto& [key, value] : ReadAll(tx)) parameters[key] = value;
        return Reply::Json(200, {{"parameters", parameters}});
    });
}

bool ConfigApi::Set(SqlDatabase& db, const std::string& key, const std::string& value, std::string* error) {
    // Both checks come before the database is touched, so a refusal leaves the stored value as it
    // was.
    if (!TextRules::IsKey(key)) {
        *error = "a parameter name is 1 to 128 bytes without / . # $ [ ] or control characters";
        return false;
    }
    // The size counts bytes, not characters: 32768 bytes pass, 32769 do not.
    if (!TextRules::IsUtf8(value) || value.size() > 32 * 1024) {
        *error = "a parameter value is UTF-8 text of at most 32 KiB";
        return false;
    }
    db.Run([&](SqlTransaction& tx) {
        // A single upsert, so a name that already exists gets the new value instead of failing on
        // its key.
        tx.Execute("INSERT INTO remote_config (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                   {key, value});
        return true;
    });
    return true;
}

std::map<std::string, std::string> ConfigApi::List(SqlDatabase& db) {
    std::map<std::string, std::string> out;
    db.Run([&](SqlTransaction& tx) {
        out = ReadAll(tx);
        return false;
    });
    return out;
}

}  // namespace qf::server
