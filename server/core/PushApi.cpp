#include "server/core/PushApi.h"

#include <algorithm>

#include "server/core/JsonBody.h"
#include "server/core/Reply.h"
#include "server/core/TextRules.h"

namespace qf::server {
namespace {

bool IsToken(const std::string& token) { return TextRules::IsPlainText(token, 1, 4096) && token.size() <= 4096; }

}  // namespace

Response PushApi::Register(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body) {
    const std::string* token = JsonBody::Text(body, "token");
    if (!token || !IsToken(*token)) return Reply::Error(400, "token must be 1 to 4096 characters of text");
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        // A device that changes hands (a new sign-in) follows its latest account.
        tx.Execute("INSERT INTO push_devices (token, uid, registered) VALUES (?, ?, ?) "
                   "ON CONFLICT (token) DO UPDATE SET uid = excluded.uid, registered = excluded.registered",
                   {*token, uid, ctx.now});
        return Reply::Json(200, nlohmann::json::object());
    });
}

Response PushApi::Messages(const ServiceContext& ctx, const std::string& uid,
                           const std::map<std::string, std::string>& query) {
    auto token = query.find("token");
    if (token == query.end() || !IsToken(token->second)) return Reply::Error(400, "token is required");
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        if (tx.Query("SELECT 1 FROM push_devices WHERE token = ? AND uid = ?", {token->second, uid}).empty()) {
            return Reply::Error(403, "this device token is not registered to the caller");
        }
        auto rows = tx.Query("UPDATE push_queue SET delivered = 1 WHERE token = ? AND delivered = 0 "
                             "RETURNING id, sender, title, body, sent_at",
                             {token->second});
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
    if (!TextRules::IsPlainText(from, 1, 200) || !TextRules::IsPlainText(title, 0, 200) ||
        !TextRules::IsUtf8(body) || body.size() > 4000) {
        *error = "from (1 to 200 characters), title (at most 200) and body (at most 4000 bytes) must be text";
        return std::nullopt;
    }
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

}  // namespace qf::server
