#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qf::server {

// Who may read and write which node of the database tree, and what the typed fields of a player's
// record may hold. Paths arrive already split into checked keys.
class AccessRules {
public:
    // How a read is answered.
    enum class Read { Refused, Owner, OtherPlayer, WorldTotal };
    // What kind of write is asked for.
    enum class Write {
        Refused,
        Owner,          // the caller's own record, with typed fields
        RaiseBoost,     // another player's Boost, up by exactly one, once per referee
        RecordReferee,  // users/<uid>/Shared ID/<caller> = ""
    };

    static Read ForRead(const std::vector<std::string>& path, const std::string& caller);
    // Classifies a write of value at path by caller; on a refusal *why says what was wrong.
    static Write ForWrite(const std::vector<std::string>& path, const std::string& caller, const nlohmann::json& value,
                          std::string* why);
    // Checks (and normalises: whole numbers become integers, empty objects null) a value the owner writes
    // at users/<uid>/<rest...>; answers why it is refused, or nullopt.
    static std::optional<std::string> CheckOwnerValue(const std::vector<std::string>& rest, nlohmann::json* value);
    // What other players see of a record or field of it: only name and totaltrees (and Boost, which the
    // referral transaction reads), nothing when rest names anything else.
    static nlohmann::json OtherPlayerView(const std::vector<std::string>& rest, const nlohmann::json& value);
    // A value as the store keeps it: nulls and empty objects dropped.
    static nlohmann::json Stored(const nlohmann::json& value);

    // Largest totaltrees accepted; far beyond any real count, it keeps the number finite and exact enough.
    static constexpr double kMaxTrees = 1e15;
    static constexpr int64_t kMaxBoost = 2147483647;
};

}  // namespace qf::server
