/*
 * Serves a JSON tree addressed by slash-separated keys: reads, ranked listings, conditional
 * writes, updates of several children and increments. Handle decodes the path and picks the
 * method. PUT, PATCH and DELETE pass through Plan, which judges path, caller and value before any
 * transaction, and then Apply, which checks against stored data and writes. Increments have their
 * own route and can be repeated under an id. Whatever changes a player's totaltrees must call
 * TreeAccounting::Grow before the write and SyncRank after it, in the same transaction.
 */
#include "server/core/DatabaseApi.h"

#include <charconv>
#include <cmath>

#include "server/core/AccessRules.h"
#include "server/core/Crypto.h"
#include "server/core/JsonBody.h"
#include "server/core/Reply.h"
#include "server/core/TextRules.h"
#include "server/core/TreeAccounting.h"
#include "server/core/Url.h"
#include "server/storage/RankIndex.h"
#include "server/storage/Referees.h"
#include "server/storage/TreeStore.h"
#include "server/storage/WorldTotal.h"

namespace qf::server {
namespace {

using Path = std::vector<std::string>;

constexpr std::string_view kIncrement = ":increment";
// The refusal text in Query spells this number out, so both must change together.
constexpr int64_t kMaxListed = 100;
constexpr const char* kTrees = "totaltrees";
constexpr const char* kShared = "Shared ID";

// ParsePath and Patch admit no key with a slash in it, so the joined text stands for exactly one
// path.
std::string Join(const Path& path, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < path.size(); ++i) {
        if (!out.empty()) out += '/';
        out += path[i];
    }
    return out;
}

// Splits and decodes "users/abc/Shared%20ID"; answers why it is refused, or nullopt.
std::optional<std::string> ParsePath(std::string_view encoded, Path* out) {
    // An empty path is accepted here with no keys; Handle then refuses it as the database root.
    if (encoded.empty()) return std::nullopt;
    // One closing slash is forgiven: "users/" reads as "users", while "users//" still leaves an
    // empty key, which is refused.
    if (encoded.back() == '/') encoded.remove_suffix(1);
    while (true) {
        size_t slash = encoded.find('/');
        // Splitting comes before decoding, so an encoded slash cannot add a level: "a%2Fb" becomes
        // the single key "a/b" and is refused.
        auto key = Url::Decode(encoded.substr(0, slash), false);
        if (!key || !TextRules::IsKey(*key)) {
            return "path keys are 1 to 128 bytes of UTF-8 without / . # $ [ ] or control characters";
        }
        out->push_back(std::move(*key));
        if (slash == std::string_view::npos) break;
        encoded.remove_prefix(slash + 1);
    }
    if (out->size() > 16) return "the path is too deep";
    return std::nullopt;
}

// Drops the first two keys, the record's own address: users/abc/Boost leaves just Boost. The path
// must have at least two keys, or the iterators would start past the end.
Path Rest(const Path& path) { return Path(path.begin() + 2, path.end()); }

// A two-key path replaces the whole record, so totaltrees changes with it even when the new value
// does not mention that field.
bool TouchesTrees(const Path& path) { return path.size() == 2 || (path.size() >= 3 && path[2] == kTrees); }

// Keeps the leaderboard index in step with users/<uid>/totaltrees after a write of the record; written
// is the value just stored there when the write was of that field itself.
void SyncRank(SqlTransaction& tx, const std::string& uid, const nlohmann::json* written = nullptr) {
    nlohmann::json trees = written ? *written : TreeStore::ReadLeaf(tx, "users/" + uid + "/" + kTrees);
    // A missing or non-numeric total is passed on as nullopt, so a deleted record does not keep
    // ranking with its old number.
    RankIndex::Set(tx, uid, trees.is_number() ? std::optional<double>(trees.get<double>()) : std::nullopt);
}

// The node at path as its owner reads it: under users/<uid>/Shared ID the referees the server keeps for
// that record are listed beside whatever the owner stored there itself.
nlohmann::json ReadOwn(SqlTransaction& tx, const Path& path) {
    nlohmann::json value = TreeStore::Read(tx, Join(path));
    // Merging happens at the Shared ID node and its direct children. A read of the whole record
    // shows just what is stored there.
    if (path.size() < 3 || path.size() > 4 || path[0] != "users" || path[2] != kShared) return value;
    if (path.size() == 4) {
        // The owner's stored value wins; a referee known only to the server reads as an empty
        // text.
        return value.is_null() && Referees::Has(tx, path[1], path[3]) ? nlohmann::json("") : value;
    }
    for (const auto& referee : Referees::List(tx, path[1])) {
        // The value becomes an object only once there is a referee to list, so without referees a
        // missing node still reads as null.
        if (!value.is_object()) value = nlohmann::json::object();
        if (!value.contains(referee)) value[referee] = "";
    }
    return value;
}

// The totaltrees a write of the owner's record leaves there, when it writes that field at all.
std::optional<nlohmann::json> WrittenTrees(const Path& path, const nlohmann::json& value) {
    // Three results are told apart: the new value, a JSON null when the whole record is written
    // without the field and so loses it, and nullopt when the write does not replace it. Writing
    // {"name":"A"} to users/abc gives the null.
    if (path.size() == 3 && path[2] == kTrees) return value;
    if (path.size() == 2) return value.is_object() && value.contains(kTrees) ? value[kTrees] : nlohmann::json();
    return std::nullopt;
}

bool ParseNumber(const std::string& text, double* out) {
    const char* end = text.data() + text.size();
    // The number must fill the whole text, so "12abc" fails at the pointer check. The parser
    // accepts "inf" and "nan", which isfinite then refuses.
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end && std::isfinite(*out);
}

bool ParseCount(const std::string& text, int64_t* out) {
    const char* end = text.data() + text.size();
    // Digits beyond the 64-bit range set ec, and "10.5" stops at the point, so neither passes as a
    // count.
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end;
}

std::string StripTag(std::string tag) {
    // Accepts the weak and quoted header forms as well as the bare tag the replies here send:
    // W/"abc", "abc" and abc all become abc.
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
    return tag;
}

// The tag is taken from the value exactly as answered, so a later if-match has to be compared with
// the same view of the node.
Response ValueReply(const nlohmann::json& value) {
    std::string tag = DatabaseApi::ETag(value);
    Response response = Reply::Json(200, {{"value", value}, {"etag", tag}});
    response.headers["etag"] = tag;
    return response;
}

Response TagReply(const nlohmann::json& stored) {
    std::string tag = DatabaseApi::ETag(stored);
    Response response = Reply::Json(200, {{"etag", tag}});
    response.headers["etag"] = tag;
    return response;
}

// Sends the current value with its tag, so the client can redo its change and try again without
// another read.
Response Conflict(const nlohmann::json& current) {
    std::string tag = DatabaseApi::ETag(current);
    Response response = Reply::Json(409, {{"error", Reply::ErrorObject(409, "the node changed since it was read")},
                                          {"value", current},
                                          {"etag", tag}});
    response.headers["etag"] = tag;
    return response;
}

// One write of a PUT or a PATCH, checked against the rules before anything is written.
struct PlannedWrite {
    Path path;
    nlohmann::json value;
    // Starts as Refused, so a write that never went through Plan ends in the refusal at the bottom
    // of Apply.
    AccessRules::Write kind = AccessRules::Write::Refused;
};

// Fills in the kind of the write and answers a refusal, if there is one. It has no transaction, so
// whatever depends on stored data waits for Apply.
std::optional<Response> Plan(const std::string& uid, PlannedWrite* write) {
    std::string why;
    write->kind = AccessRules::ForWrite(write->path, uid, write->value, &why);
    switch (write->kind) {
    case AccessRules::Write::Refused: return Reply::Error(403, why);
    case AccessRules::Write::Owner:
        if (auto bad = AccessRules::CheckOwnerValue(Rest(write->path), &write->value)) return Reply::Error(400, *bad);
        return std::nullopt;
    // Raising a Boost and recording a referee are judged in Apply, where the sharer's stored
    // record can be read.
    default: return std::nullopt;
    }
}

// Referrals raise a Boost, so its owner may only lower it (claiming rewards) or start it at 0.
std::optional<Response> CheckOwnBoost(SqlTransaction& tx, const PlannedWrite& write) {
    const nlohmann::json* next = nullptr;
    if (write.path.size() == 3 && write.path[2] == "Boost") {
        next = &write.value;
    } else if (write.path.size() == 2 && write.value.is_object() && write.value.contains("Boost")) {
        next = &write.value["Boost"];
    }
    // A write that leaves Boost out or deletes it raises nothing and passes.
    if (!next || !next->is_number_integer()) return std::nullopt;
    nlohmann::json current = TreeStore::ReadLeaf(tx, "users/" + write.path[1] + "/Boost");
    // With no stored count the ceiling is 0. With 5 stored, 3 and 5 pass and 6 is refused.
    int64_t ceiling = current.is_number_integer() ? current.get<int64_t>() : 0;
    if (next->get<int64_t>() > ceiling) {
        return Reply::Error(403, "a player's own Boost only goes down; other players raise it");
    }
    return std::nullopt;
}

// Applies a planned write inside tx; answers a refusal that depends on what is stored.
std::optional<Response> Apply(SqlTransaction& tx, const ServiceSettings& settings, int64_t now, const std::string& uid,
                              const PlannedWrite& write) {
    const std::string& owner = write.path[1];
    std::string record = "users/" + owner;
    switch (write.kind) {
    case AccessRules::Write::Owner: {
        if (auto refusal = CheckOwnBoost(tx, write)) return refusal;
        auto trees = WrittenTrees(write.path, write.value);
        if (trees && trees->is_number()) {
            // Runs ahead of the write, while the record still holds the old total; after it the
            // old and new totals could no longer be told apart.
            if (auto refusal = TreeAccounting::Grow(tx, settings, owner, trees->get<double>(), now)) return refusal;
        }
        TreeStore::Write(tx, Join(write.path), write.value);
        if (write.path.size() == 3 && write.path[2] == kTrees) {
            // The value just written is handed over to save reading it back. For a whole record
            // the total lies inside the object, so the other branch reads the leaf again.
            SyncRank(tx, owner, &write.value);
        } else if (TouchesTrees(write.path)) {
            SyncRank(tx, owner);
        }
        return std::nullopt;
    }
    case AccessRules::Write::RaiseBoost: {
        nlohmann::json current = TreeStore::ReadLeaf(tx, record + "/Boost");
        // A missing Boost is refused, not counted as 0. The upper bound is exclusive, so the count
        // after the raise is at most kMaxBoost.
        if (!current.is_number_integer() || current.get<int64_t>() < 0 || current.get<int64_t>() >= AccessRules::kMaxBoost) {
            return Reply::Error(403, "users/" + owner + "/Boost holds no count to raise");
        }
        const nlohmann::json& next = write.value;
        // Compared as doubles, so with 4 stored both 5 and 5.0 are accepted, but not 6.
        if (!next.is_number() || next.get<double>() != static_cast<double>(current.get<int64_t>() + 1)) {
            return Reply::Error(403, "another player's Boost can only be raised by exactly 1");
        }
        // Recorded in the same transaction, so two quick raises by one referee cannot both pass; and where
        // no client writes, so the sharer cannot clear the entry to be credited again.
        if (!Referees::Add(tx, owner, uid, true, now)) {
            return Reply::Error(403, "this player is already under " + owner + "/Shared ID");
        }
        // Computed from the stored count instead of copied from the request, so it stays a whole
        // number even when the client sent 5.0.
        TreeStore::Write(tx, record + "/Boost", current.get<int64_t>() + 1);
        return std::nullopt;
    }
    case AccessRules::Write::RecordReferee:
        // Without this check, referees could be recorded for a player who does not exist.
        if (!TreeStore::Exists(tx, record)) return Reply::Error(403, "there is no player " + owner);
        // Kept beside the record: a stranger's entry never grows the record its owner writes back.
        Referees::Add(tx, owner, uid, false, now);
        // The result of Add is not looked at, so a referee who is already recorded gets the same
        // success.
        return std::nullopt;
    case AccessRules::Write::Refused: break;
    }
    return Reply::Error(403, "refused");
}

}  // namespace

// Ids are compared byte by byte with ASCII ranges, so the process locale has no say in what counts
// as a letter.
bool DatabaseApi::IsIncrementId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

// nlohmann::json keeps object keys sorted, so equal content gives an equal tag whatever order it
// was sent in. 1 and 1.0 print differently and get different tags.
std::string DatabaseApi::ETag(const nlohmann::json& value) { return Crypto::ShortDigest(value.dump()); }

Response DatabaseApi::Handle(const ServiceContext& ctx, const Request& request, const std::string& uid,
                             const std::string& encodedPath, const std::map<std::string, std::string>& query) {
    std::string_view raw = encodedPath;
    bool increment = false;
    if (request.method == "POST") {
        // The size test also refuses a bare ":increment" with no path before it.
        // "users/abc/Boost:increment" goes on as "users/abc/Boost".
        if (raw.size() <= kIncrement.size() || raw.substr(raw.size() - kIncrement.size()) != kIncrement) {
            return Reply::Error(404, "POST on the database is only for <path>:increment");
        }
        raw.remove_suffix(kIncrement.size());
        increment = true;
    }
    Path path;
    if (auto bad = ParsePath(raw, &path)) return Reply::Error(400, *bad);
    if (path.empty()) return Reply::Error(403, "the database root cannot be read or written as a whole");

    if (request.method == "GET") {
        if (query.count("orderBy")) return Query(ctx, uid, path, query);
        return Get(ctx, uid, path);
    }
    // A delete is a PUT of null: it passes the same rules, honours if-match and needs no body.
    if (request.method == "DELETE") {
        auto found = request.headers.find("if-match");
        return Put(ctx, uid, path, nullptr, found == request.headers.end() ? nullptr : &found->second);
    }
    nlohmann::json body;
    std::string error;
    if (!JsonBody::Parse(request.body, &body, &error)) return Reply::Error(400, error);
    // Must come before the check for "value", because an increment's body carries "by" and an
    // optional "id" instead.
    if (increment) return Increment(ctx, uid, path, body);
    if (!body.contains("value")) return Reply::Error(400, "the body needs a \"value\"");
    if (request.method == "PUT") {
        auto found = request.headers.find("if-match");
        // A "value" of null counts as present, so such a PUT acts like a DELETE.
        return Put(ctx, uid, path, body["value"], found == request.headers.end() ? nullptr : &found->second);
    }
    if (request.method == "PATCH") return Patch(ctx, uid, path, body["value"]);
    return Reply::Error(405, "method not allowed on the database");
}

Response DatabaseApi::Get(const ServiceContext& ctx, const std::string& uid, const Path& path) {
    AccessRules::Read access = AccessRules::ForRead(path, uid);
    if (access == AccessRules::Read::Refused) {
        return Reply::Error(403, path.size() == 1 && path[0] == "users"
                                     ? "players are listed only through ordered queries on totaltrees"
                                     : "this node cannot be read");
    }
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        if (access == AccessRules::Read::WorldTotal) {
            auto total = WorldTotal::Read(tx);
            nlohmann::json value = total ? nlohmann::json(*total) : nlohmann::json(nullptr);
            // A one-key path asks for the parent node, so the number is wrapped in an object; a
            // deeper path gets the bare number. Without a total both answer null.
            if (path.size() == 1 && total) value = {{"treecount", *total}};
            return ValueReply(value);
        }
        if (access == AccessRules::Read::OtherPlayer) {
            // The tag in this answer covers the filtered view, not the stored node; Put rebuilds
            // the same view before it compares.
            return ValueReply(AccessRules::OtherPlayerView(Rest(path), TreeStore::Read(tx, Join(path))));
        }
        return ValueReply(ReadOwn(tx, path));
    });
}

Response DatabaseApi::Query(const ServiceContext& ctx, const std::string& uid, const Path& path,
                            const std::map<std::string, std::string>& query) {
    // at() cannot throw here, because Handle comes this way only when orderBy is present.
    if (path.size() != 1 || path[0] != "users" || query.at("orderBy") != kTrees) {
        return Reply::Error(400, "ordered queries are served on users by totaltrees");
    }
    std::optional<double> startValue;
    std::string startKey;
    if (auto found = query.find("startAtValue"); found != query.end()) {
        double v;
        if (!ParseNumber(found->second, &v)) return Reply::Error(400, "startAtValue must be a number");
        startValue = v;
    }
    if (auto found = query.find("startAtKey"); found != query.end()) {
        // A key alone marks no place in an order by totaltrees, so it is refused without a value.
        if (!startValue) return Reply::Error(400, "startAtKey needs startAtValue");
        startKey = found->second;
        // No control characters: a NUL would end the text early on its way to PostgreSQL.
        if (!TextRules::IsPlainText(startKey, 0, 128) || startKey.size() > 128) {
            return Reply::Error(400, "startAtKey must be a key");
        }
    }
    bool count = false;
    if (auto found = query.find("count"); found != query.end()) {
        if (found->second != "1") return Reply::Error(400, "count must be 1");
        count = true;
    }
    int64_t limit = 0;
    if (auto found = query.find("limitToLast"); found != query.end()) {
        // A limit sent along with count=1 is still checked, although the count does not use it.
        if (!ParseCount(found->second, &limit) || limit < 1 || limit > kMaxListed) {
            return Reply::Error(400, "limitToLast must be a whole number from 1 to 100");
        }
    } else if (!count) {
        return Reply::Error(400, "a listing needs limitToLast (or count=1 for a count)");
    }
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        if (count) {
            int64_t n = RankIndex::CountFrom(tx, startValue.value_or(-0.0), startKey);
            return Reply::Json(200, {{"count", n}});
        }
        auto entries = startValue ? RankIndex::TopFrom(tx, *startValue, startKey, limit) : RankIndex::Top(tx, limit);
        std::vector<SqlValue> paths;
        // Fetches the names and totals of all listed players in one query, at most 200 paths for
        // 100 entries. Only placeholders go into the text; the paths are bound as values.
        std::string sql = "SELECT path, value FROM nodes WHERE path IN (";
        for (const auto& entry : entries) {
            for (const char* field : {"name", kTrees}) {
                sql += paths.empty() ? "?" : ", ?";
                paths.emplace_back("users/" + entry.uid + "/" + field);
            }
        }
        std::map<std::string, nlohmann::json> fields;
        // An empty IN list is not valid in PostgreSQL, so with no entries the query is skipped and
        // the listing is an empty array.
        if (!paths.empty()) {
            for (const auto& row : tx.Query(sql + ")", paths)) {
                fields[row.Text(0)] = nlohmann::json::parse(row.Text(1), nullptr, false);
            }
        }
        nlohmann::json children = nlohmann::json::array();
        // Rows come back in no promised order, so the answer follows the index entries, reversed:
        // the entry the index gave first ends up last.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            nlohmann::json value = nlohmann::json::object();
            for (const char* field : {"name", kTrees}) {
                auto found = fields.find("users/" + entry->uid + "/" + field);
                // A field without a row is left out, so a player with no stored name is still
                // listed.
                if (found != fields.end()) value[field] = found->second;
            }
            children.push_back({{"key", entry->uid}, {"value", value}});
        }
        return Reply::Json(200, {{"children", children}});
    });
}

Response DatabaseApi::Put(const ServiceContext& ctx, const std::string& uid, const Path& path, nlohmann::json value,
                          const std::string* ifMatch) {
    PlannedWrite write{path, std::move(value)};
    if (auto refusal = Plan(uid, &write)) return *refusal;
    if (write.kind == AccessRules::Write::RaiseBoost && !ifMatch) {
        return Reply::Error(403, "raising another player's Boost needs if-match with the tag that was read");
    }
    auto work = [&](SqlTransaction& tx) {
        if (ifMatch) {
            // The current tag must be built from the view Get showed this caller: with referees
            // merged in for the owner, filtered for others. It is compared inside the transaction
            // that writes, so the check and the write belong together.
            nlohmann::json current = write.kind == AccessRules::Write::Owner
                                         ? ReadOwn(tx, path)
                                         : AccessRules::OtherPlayerView(Rest(path), TreeStore::Read(tx, Join(path)));
            if (ETag(current) != StripTag(*ifMatch)) return Conflict(current);
        }
        if (auto refusal = Apply(tx, ctx.settings, ctx.now, uid, write)) return *refusal;
        return TagReply(AccessRules::Stored(write.value));
    };
    // Relies on Plan having refused paths shorter than two keys, as path[1] names the record here
    // and in Apply.
    return ctx.WriteAs(uid, work, "users/" + path[1]);
}

Response DatabaseApi::Patch(const ServiceContext& ctx, const std::string& uid, const Path& path,
                            const nlohmann::json& children) {
    if (!children.is_object() || children.empty()) return Reply::Error(400, "an update needs an object of children");
    // An update answers the version tag of the node it updated; at a root that would be a tag of every
    // record, which no one may read.
    if (path.size() < 2) return Reply::Error(403, "updates are made inside one record: users/<uid> or below");
    std::vector<PlannedWrite> writes;
    for (const auto& [key, child] : children.items()) {
        if (!TextRules::IsKey(key)) return Reply::Error(400, "child names must be database keys");
        PlannedWrite write{path, child};
        write.path.push_back(key);
        // Every child is judged before the transaction starts, so one forbidden child refuses the
        // whole update with nothing written.
        if (auto refusal = Plan(uid, &write)) return *refusal;
        if (write.kind == AccessRules::Write::RaiseBoost) {
            return Reply::Error(403, "another player's Boost is raised only by a conditional PUT");
        }
        writes.push_back(std::move(write));
    }
    auto work = [&](SqlTransaction& tx) {
        // Children are applied in key order, and each check sees what the earlier ones have
        // stored.
        for (const auto& write : writes) {
            if (auto refusal = Apply(tx, ctx.settings, ctx.now, uid, write)) return *refusal;
        }
        // Read back as a whole, because children the update did not mention are part of the node
        // and of its tag.
        return TagReply(AccessRules::Stored(TreeStore::Read(tx, Join(path))));
    };
    return ctx.WriteAs(uid, work, "users/" + path[1]);
}

Response DatabaseApi::Increment(const ServiceContext& ctx, const std::string& uid, const Path& path,
                                const nlohmann::json& body) {
    auto by = body.find("by");
    if (by == body.end() || !by->is_number_integer()) return Reply::Error(400, "by must be a whole number");
    int64_t amount = by->get<int64_t>();
    // An unsigned number above INT64_MAX wraps in the conversion above, 9223372036854775808 to
    // INT64_MIN, so it is refused before amount is used.
    if (by->is_number_unsigned() && by->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        return Reply::Error(400, "by is out of range");
    }
    std::string id;
    if (auto found = body.find("id"); found != body.end()) {
        if (!found->is_string() || !IsIncrementId(found->get<std::string>())) {
            return Reply::Error(400, "id must be 1 to 64 letters, digits, - or _");
        }
        id = found->get<std::string>();
    }
    // The answer to a repeat of an increment applied before under its id: the first answer, or a refusal
    // when the id was used for another path or amount.
    auto repeat = [&](const TreeAccounting::Applied& applied) {
        // Comparing path and amount keeps a reused id from passing off an earlier answer as the
        // result of a different increment.
        if (applied.path != Join(path) || applied.amount != amount) {
            return Reply::Error(400, "this id was used for another increment");
        }
        Response first;
        first.headers["content-type"] = "application/json";
        // The saved body is sent word for word, so a retry sees the first before and after even if
        // the number has moved on since.
        first.body = applied.answer;
        return first;
    };
    // The work of one increment, applied once per id: a repeat gets the first answer and changes nothing.
    auto once = [&](std::function<Response(SqlTransaction&)> work) {
        // The returned closure refers to id, path and other locals of Increment, so it must run
        // before Increment returns.
        return [&, work = std::move(work)](SqlTransaction& tx) -> Response {
            if (id.empty()) return work(tx);
            std::string at = Join(path);
            // Looked up by player and id together, so two players may use the same id without
            // meeting each other's answers.
            auto applied = tx.Query("SELECT path, amount, answer FROM applied_increments WHERE uid = ? AND id = ?", {uid, id});
            if (!applied.empty()) return repeat({applied[0].Text(0), applied[0].Int(1), applied[0].Text(2)});
            Response answer = work(tx);
            // Only a success is recorded, in the same transaction as its effect. A refused
            // increment can be sent again under the same id.
            if (answer.status == 200) {
                tx.Execute("INSERT INTO applied_increments (uid, id, path, amount, answer, at) VALUES (?, ?, ?, ?, ?, ?)",
                           {uid, id, at, amount, answer.body, ctx.now});
            }
            return answer;
        };
    };
    // Negating INT64_MIN would overflow, so it is taken as INT64_MAX, which is large enough for
    // the limit checks that follow.
    int64_t magnitude = amount < 0 ? (amount == INT64_MIN ? INT64_MAX : -amount) : amount;
    if (path.size() == 2 && path[0] == "Trees" && path[1] == "treecount") {
        // The limit holds in both directions: with a limit of 100, 100 and -100 pass and 101 and
        // -101 are refused.
        if (magnitude > ctx.settings.treeIncrementLimit) {
            return Reply::Error(403, "Trees/treecount changes by at most " +
                                         std::to_string(ctx.settings.treeIncrementLimit) + " per request");
        }
        // On PostgreSQL an addition takes neither a transaction nor the record lock: its one statement reads
        // what it decides on through row locks, so it needs one round trip where they would take four.
        if (amount >= 1 && ctx.db.Dialect() == SqlDialect::Postgres) {
            // This route does not go through WriteAs, so it asks for admission itself.
            if (auto refusal = ctx.Admit()) return *refusal;
            std::optional<TreeAccounting::Applied> applied;
            Response answer = TreeAccounting::AddToWorldAtOnce(ctx.db, ctx.settings, uid, amount, ctx.now, id, &applied);
            return applied ? repeat(*applied) : answer;
        }
        // The caller's record lock orders the addition after any write of its totaltrees (and after an
        // earlier request with the same id).
        if (!id.empty() && amount >= 1) {
            // The addition looks its id up and records it itself.
            auto work = [&](SqlTransaction& tx) {
                std::optional<TreeAccounting::Applied> applied;
                Response answer = TreeAccounting::AddToWorld(tx, ctx.settings, uid, amount, ctx.now, id, &applied);
                return applied ? repeat(*applied) : answer;
            };
            return ctx.WriteAs(uid, work, "users/" + uid);
        }
        // Reached without an id, or with an amount of 0 or less. once does the bookkeeping for the
        // id here, so AddToWorld is called without it.
        return ctx.WriteAs(
            uid, once([&](SqlTransaction& tx) { return TreeAccounting::AddToWorld(tx, ctx.settings, uid, amount, ctx.now); }),
            "users/" + uid);
    }
    if (path.size() == 3 && path[0] == "users" && path[1] != uid && path[2] == "Boost") {
        return Credit(ctx, uid, path, amount, once);
    }
    if (path.size() == 3 && path[0] == "users" && path[1] == uid && (path[2] == kTrees || path[2] == "Boost")) {
        // Bounds the step before it is added to the stored number, for totaltrees as well as
        // Boost.
        if (magnitude > AccessRules::kMaxBoost) return Reply::Error(400, "by is out of range");
        auto work = [&](SqlTransaction& tx) {
            std::string at = Join(path);
            nlohmann::json current = TreeStore::ReadLeaf(tx, at);
            if (!current.is_null() && !current.is_number()) return Reply::Error(400, at + " does not hold a number");
            nlohmann::json next;
            // A whole number stays whole and a missing one counts as 0: 10 by -3 gives 7, nothing
            // by 4 gives 4. A stored 2.5 by 2 gives 4.5 as a double.
            if (current.is_number_integer() || current.is_null()) {
                next = current.is_null() ? amount : current.get<int64_t>() + amount;
            } else {
                next = current.get<double>() + static_cast<double>(amount);
            }
            // The result, not the step, is checked, by the same rule as a value written directly
            // with PUT.
            if (auto bad = AccessRules::CheckOwnerValue(Rest(path), &next)) return Reply::Error(400, *bad);
            if (path[2] == "Boost" && amount > 0) {
                return Reply::Error(403, "a player's own Boost only goes down; other players raise it");
            }
            if (path[2] == kTrees) {
                // Called before the write for the same reason as in Apply: the stored total is
                // still the old one.
                if (auto refusal = TreeAccounting::Grow(tx, ctx.settings, uid, next.get<double>(), ctx.now)) return *refusal;
            }
            TreeStore::Write(tx, at, next);
            if (path[2] == kTrees) SyncRank(tx, uid, &next);
            return Reply::Json(200, {{"before", current.is_null() ? nlohmann::json(0) : current}, {"after", next}});
        };
        return ctx.WriteAs(uid, once(work), "users/" + uid);
    }
    return Reply::Error(403, "only Trees/treecount, the caller's own totaltrees and Boost, and another player's Boost "
                             "(by 1, a referral) can be incremented");
}

// Raises another player's Boost for a referral. The caller is the referee and path[1] the sharer,
// whose record is the one named to WriteAs because its count changes.
Response DatabaseApi::Credit(const ServiceContext& ctx, const std::string& uid, const Path& path, int64_t by,
                             const Once& once) {
    if (by != 1) return Reply::Error(403, "another player's Boost is raised by exactly 1");
    const std::string& sharer = path[1];
    return ctx.WriteAs(
        uid,
        once([&](SqlTransaction& tx) {
            // An empty result means nothing was credited; the lookup below then only chooses which
            // refusal to give. Both are 403, so once does not save them as the answer for the id.
            auto before = Referees::Credit(tx, sharer, uid, AccessRules::kMaxBoost, ctx.now);
            if (before) return Reply::Json(200, {{"before", *before}, {"after", *before + 1}});
            if (Referees::Has(tx, sharer, uid)) {
                return Reply::Error(403, "this player is already under " + sharer + "/Shared ID");
            }
            return Reply::Error(403, "users/" + sharer + "/Boost holds no count to raise");
        }),
        "users/" + sharer);
}

}  // namespace qf::server
