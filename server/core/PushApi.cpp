/*
 * Keeps push devices and their message queue in two tables, push_devices and push_queue. Send adds
 * rows with delivered = 0, and Messages marks a token's rows delivered while reading them.
 * Register ties a token to one account, which Release and Messages check before they touch the
 * queue. LatestQueued and QueuedSince let a caller watch the queue by id, and WaitSeconds reads
 * how long a poll wants to wait.
 */
#include "server/core/PushApi.h"

#include <algorithm>

#include "server/core/JsonBody.h"
#include "server/core/Reply.h"
#include "server/core/TextRules.h"

namespace qf::server {
namespace {

// The second test caps the token at 4096 bytes, whichever way IsPlainText measures length.
bool IsToken(const std::string& token) { return TextRules::IsPlainText(token, 1, 4096) && token.size() <= 4096; }

}  // namespace

Response PushApi::Register(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body) {
    const std::string* token = JsonBody::Text(body, "token");
    if (!token || !IsToken(*token)) return Reply::Error(400, "token must be 1 to 4096 characters of text");
    return ctx.WriteAs(uid, [&](SqlTransaction& tx) {
        // A token stays with the account that registered it first until that account releases it (or is
        // deleted), so that no other account can take over its messages.
        if (tx.Execute("INSERT INTO push_devices (token, uid, registered) VALUES (?, ?, ?) "
                       "ON CONFLICT (token) DO UPDATE SET registered = excluded.registered "
                       "WHERE push_devices.uid = excluded.uid",
                       {*token, uid, ctx.now}) != 1) {
            // The WHERE leaves another account's row untouched, so a count other than 1 means the
            // token is taken. The same account registering again updates its own row and passes.
            return Reply::Error(409, "this device token is registered to another account until that account releases it");
        }
        return Reply::Json(200, nlohmann::json::object());
    });
}

Response PushApi::Release(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body) {
    const std::string* token = JsonBody::Text(body, "token");
    if (!token || !IsToken(*token)) return Reply::Error(400, "token must be 1 to 4096 characters of text");
    return ctx.WriteAs(uid, [&](SqlTransaction& tx) {
        // Ownership check and removal are one statement, so nothing can change between them.
        if (tx.Execute("DELETE FROM push_devices WHERE token = ? AND uid = ?", {*token, uid}) != 1) {
            return Reply::Error(403, "this device token is not registered to the caller");
        }
        // Messages queued for the caller do not wait for the token's next account.
        tx.Execute("DELETE FROM push_queue WHERE token = ? AND delivered = 0", {*token});
        return Reply::Json(200, nlohmann::json::object());
    });
}

Response PushApi::Messages(const ServiceContext& ctx, const std::string& uid,
                           const std::map<std::string, std::string>& query) {
    auto token = query.find("token");
    if (token == query.end() || !IsToken(token->second)) return Reply::Error(400, "token is required");
    if (!WaitSeconds(query)) {
        return Reply::Error(400, "wait must be a whole number of seconds from 0 to " + std::to_string(kMaxWaitSeconds));
    }
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        // Queue rows carry a token but no uid, so this check is what keeps one account from
        // reading another's messages.
        if (tx.Query("SELECT 1 FROM push_devices WHERE token = ? AND uid = ?", {token->second, uid}).empty()) {
            return Reply::Error(403, "this device token is not registered to the caller");
        }
        // Marking and reading happen in one statement, so a later poll with this token does not
        // get the same messages again.
        auto rows = tx.Query("UPDATE push_queue SET delivered = 1 WHERE token = ? AND delivered = 0 "
                             "RETURNING id, sender, title, body, sent_at",
                             {token->second});
        // RETURNING promises no order; sorting by id restores the order of the queue.
        std::sort(rows.begin(), rows.end(), [](const SqlRow& a, const SqlRow& b) { return a.Int(0) < b.Int(0); });
        nlohmann::json messages = nlohmann::json::array();
        for (const auto& row : rows) {
            messages.push_back({{"id", std::to_string(row.Int(0))},
                                {"from", row.Text(1)},
                                {"title", row.Text(2)},
                                {"body", row.Text(3)},
                                {"sentAt", row.Int(4)}});
        }
        return Reply::Json(200, {{"messages", messages}});
    });
}

std::optional<int64_t> PushApi::Send(SqlDatabase& db, int64_t now, const std::string& from, const std::string& title,
                                     const std::string& body, const std::string& token, std::string* error) {
    // The sender may not be empty, but title and body may. The body is measured in bytes and
    // checked only for UTF-8.
    if (!TextRules::IsPlainText(from, 1, 200) || !TextRules::IsPlainText(title, 0, 200) ||
        !TextRules::IsUtf8(body) || body.size() > 4000) {
        *error = "from (1 to 200 characters), title (at most 200) and body (at most 4000 bytes) must be text";
        return std::nullopt;
    }
    // Set to -1 for an unknown token, to keep that apart from 0, the valid result of sending to
    // all devices when none is registered.
    int64_t queued = 0;
    db.Run([&](SqlTransaction& tx) {
        if (token.empty()) {
            queued = tx.Execute("INSERT INTO push_queue (token, sender, title, body, sent_at, delivered) "
                                "SELECT token, ?, ?, ?, ?, 0 FROM push_devices",
                                {from, title, body, now});
        } else if (tx.Query("SELECT 1 FROM push_devices WHERE token = ?", {token}).empty()) {
            queued = -1;
        } else {
            queued = tx.Execute("INSERT INTO push_queue (token, sender, title, body, sent_at, delivered) "
                                "VALUES (?, ?, ?, ?, ?, 0)",
                                {token, from, title, body, now});
        }
        return true;
    });
    if (queued < 0) {
        *error = "no device is registered with that token";
        return std::nullopt;
    }
    return queued;
}

std::optional<int> PushApi::WaitSeconds(const std::map<std::string, std::string>& query) {
    auto wait = query.find("wait");
    if (wait == query.end()) return 0;
    const std::string& text = wait->second;
    bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // all_of is true for empty text, hence the separate test. Two digits at most keep stoi from
    // overflowing: "60" passes, "61" fails the maximum below, and "060" is refused for its length.
    if (text.empty() || text.size() > 2 || !digits) return std::nullopt;
    int seconds = std::stoi(text);
    if (seconds > kMaxWaitSeconds) return std::nullopt;
    return seconds;
}

int64_t PushApi::LatestQueued(SqlDatabase& db) {
    int64_t latest = 0;
    db.Run([&](SqlTransaction& tx) {
        auto rows = tx.Query("SELECT MAX(id) FROM push_queue");
        // MAX over an empty table still yields one row, holding NULL, so both cases have to map to
        // 0.
        latest = rows.empty() || rows[0].IsNull(0) ? 0 : rows[0].Int(0);
        return false;
    });
    return latest;
}

std::vector<std::string> PushApi::QueuedSince(SqlDatabase& db, int64_t after, int64_t* latest) {
    std::vector<std::string> tokens;
    db.Run([&](SqlTransaction& tx) {
        // Starts the list afresh in case Run calls the lambda more than once.
        tokens.clear();
        auto rows = tx.Query("SELECT id, token FROM push_queue WHERE id > ?", {after});
        // *latest is only ever raised, so the caller must set it beforehand, and it stays as it
        // was when nothing new is queued.
        for (const auto& row : rows) {
            *latest = std::max(*latest, row.Int(0));
            tokens.push_back(row.Text(1));
        }
        // The lambdas here that only read answer false; the one in Send, which writes, answers
        // true.
        return false;
    });
    // unique drops only neighbouring duplicates, so the sort must come first. Three new messages
    // for one device then give one token.
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    return tokens;
}

}  // namespace qf::server
