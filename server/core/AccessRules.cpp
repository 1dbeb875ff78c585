/*
 * Decides from a path, split into keys, and the caller's uid whether a database node may be read
 * or written and in what role, and shapes the values that go in and out. ForRead and ForWrite
 * classify the request; CheckOwnerValue vets what an owner writes and may rewrite it in place, and
 * Stored reduces a value to the form that is kept. OtherPlayerView cuts a whole record down for
 * readers classed as OtherPlayer. Nothing here touches storage or keeps state, so acting on an
 * answer is left to the caller.
 */
#include "server/core/AccessRules.h"

#include <cmath>

#include "server/core/TextRules.h"

namespace qf::server {
namespace {

constexpr const char* kName = "name";
constexpr const char* kTrees = "totaltrees";
constexpr const char* kBoost = "Boost";
constexpr const char* kShared = "Shared ID";

// The bare users node fails this test, so the list of players cannot be read or written as a
// whole. Once it holds, path[1] exists.
bool IsUsersPath(const std::vector<std::string>& path) { return path.size() >= 2 && path[0] == "users"; }

bool IsEmptyObject(const nlohmann::json& v) { return v.is_object() && v.empty(); }

// Null passes before the field name is looked at, so clearing a field needs no type check. The
// value may be changed in place, and the caller has to go on with the changed one.
std::optional<std::string> CheckField(const std::string& field, nlohmann::json* value) {
    if (IsEmptyObject(*value)) *value = nullptr;
    if (value->is_null()) return std::nullopt;
    if (field == kName) {
        if (!value->is_string() || !TextRules::IsPlainText(value->get_ref<const std::string&>(), 0, 64)) {
            return "name must be text of at most 64 characters";
        }
    } else if (field == kTrees) {
        // !(x >= 0) instead of x < 0 also refuses a NaN, for which both comparisons are false.
        if (!value->is_number() || !(value->get<double>() >= 0) || value->get<double>() > AccessRules::kMaxTrees) {
            return "totaltrees must be a number >= 0";
        }
    } else if (field == kBoost) {
        double d = value->is_number() ? value->get<double>() : -1;
        // floor(d) != d finds fractions: 3.0 passes and becomes the integer 3 below, 2.5 is
        // refused. The upper bound also keeps that cast within int64_t.
        if (!value->is_number() || d < 0 || d > static_cast<double>(AccessRules::kMaxBoost) || std::floor(d) != d) {
            return "Boost must be a whole number >= 0";
        }
        *value = static_cast<int64_t>(d);
    } else if (field == kShared) {
        if (!value->is_object()) return "Shared ID must be an object of referee uids";
        for (const auto& [key, entry] : value->items()) {
            if (!TextRules::IsKey(key)) return "Shared ID keys must be database keys";
            if (!(entry.is_string() && entry.get_ref<const std::string&>().empty()) && !entry.is_null()) {
                return "Shared ID entries must be empty text";
            }
        }
    } else {
        return "a player's record holds only name, totaltrees, Boost and Shared ID";
    }
    return std::nullopt;
}

}  // namespace

AccessRules::Read AccessRules::ForRead(const std::vector<std::string>& path, const std::string& caller) {
    if (path.size() <= 2 && !path.empty() && path[0] == "Trees") {
        return path.size() == 1 || path[1] == "treecount" ? Read::WorldTotal : Read::Refused;
    }
    if (!IsUsersPath(path)) return Read::Refused;
    if (path[1] == caller) return Read::Owner;
    // Another player's Shared ID is refused by its own path, but the whole record is readable, so
    // OtherPlayerView has to strip it there.
    if (path.size() == 2 || (path.size() == 3 && (path[2] == kName || path[2] == kTrees || path[2] == kBoost))) {
        return Read::OtherPlayer;
    }
    return Read::Refused;
}

AccessRules::Write AccessRules::ForWrite(const std::vector<std::string>& path, const std::string& caller,
                                         const nlohmann::json& value, std::string* why) {
    if (!path.empty() && path[0] == "Trees") {
        *why = "Trees/treecount changes only through :increment";
        return Write::Refused;
    }
    if (!IsUsersPath(path)) {
        *why = "only users/<uid> records can be written";
        return Write::Refused;
    }
    if (path[1] == caller) return Write::Owner;
    // Judged by path alone: the new value and its step of one are still to be checked by whoever
    // carries out the write.
    if (path.size() == 3 && path[2] == kBoost) return Write::RaiseBoost;
    // The last key must be the caller's own uid, so a caller can enter itself and nobody else.
    // Null is not empty text, so this way cannot remove an entry.
    if (path.size() == 4 && path[2] == kShared && path[3] == caller && value.is_string() &&
        value.get_ref<const std::string&>().empty()) {
        return Write::RecordReferee;
    }
    *why = "another player's record can only get its Boost raised by one or the caller's own Shared ID entry";
    return Write::Refused;
}

std::optional<std::string> AccessRules::CheckOwnerValue(const std::vector<std::string>& rest, nlohmann::json* value) {
    if (value->is_array()) return "arrays are not stored; use an object";
    if (rest.empty()) {
        if (IsEmptyObject(*value)) *value = nullptr;
        if (value->is_null()) return std::nullopt;
        if (!value->is_object()) return "a player's record must be an object";
        // The children are taken by reference, so what CheckField normalises changes the record
        // itself. The first bad field refuses the whole record.
        for (auto& [field, child] : value->items()) {
            if (auto why = CheckField(field, &child)) return why;
        }
        return std::nullopt;
    }
    if (rest.size() == 1) return CheckField(rest[0], value);
    if (rest.size() == 2 && rest[0] == kShared) {
        if (value->is_null() || (value->is_string() && value->get_ref<const std::string&>().empty())) {
            return std::nullopt;
        }
        return "Shared ID entries must be empty text";
    }
    return "a player's record has no node " + rest[0] + "/" + rest[1];
}

nlohmann::json AccessRules::OtherPlayerView(const std::vector<std::string>& rest, const nlohmann::json& value) {
    // A single field passes unfiltered, which relies on ForRead having refused the paths other
    // players may not see.
    if (!rest.empty()) return value;
    nlohmann::json view = nlohmann::json::object();
    if (!value.is_object()) return nullptr;
    for (const char* field : {kName, kTrees}) {
        if (value.contains(field)) view[field] = value[field];
    }
    return view.empty() ? nlohmann::json(nullptr) : view;
}

nlohmann::json AccessRules::Stored(const nlohmann::json& value) {
    if (!value.is_object()) return value;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, child] : value.items()) {
        // Children are reduced first, so emptiness climbs: in {"a": {"b": null}} b drops out, a
        // becomes empty and drops out, and the whole value ends as null.
        nlohmann::json kept = Stored(child);
        if (!kept.is_null()) out[key] = std::move(kept);
    }
    return out.empty() ? nlohmann::json(nullptr) : out;
}

}  // namespace qf::server
