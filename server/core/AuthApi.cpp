#include "server/core/AuthApi.h"

#include "server/core/Crypto.h"
#include "server/core/GameAccountsApi.h"
#include "server/core/JsonBody.h"
#include "server/core/Reply.h"
#include "server/core/TextRules.h"
#include "server/storage/RankIndex.h"
#include "server/storage/TreeStore.h"

namespace qf::server {
namespace {

constexpr size_t kRefreshTokenBytes = 32;

}  // namespace

nlohmann::json AuthApi::Session(const ServiceContext& ctx, SqlTransaction& tx, const std::string& uid,
                                const std::string& refreshToken) {
    auto rows = tx.Query("SELECT display_name, anonymous FROM accounts WHERE uid = ?", {uid});
    std::string name = rows.empty() ? "" : rows[0].Text(0);
    bool anonymous = rows.empty() || rows[0].Int(1) != 0;
    return {{"uid", uid},
            {"idToken", ctx.signer.Issue(uid, ctx.now, ctx.now + ctx.settings.idTokenSeconds)},
            {"refreshToken", refreshToken},
            {"expiresIn", ctx.settings.idTokenSeconds},
            {"displayName", name},
            {"anonymous", anonymous}};
}

std::string AuthApi::NewRefreshToken(const ServiceContext& ctx, SqlTransaction& tx, const std::string& uid) {
    std::string token = Crypto::RandomToken(kRefreshTokenBytes);
    tx.Execute("INSERT INTO refresh_tokens (hash, uid, created) VALUES (?, ?, ?)",
               {Crypto::Sha256Hex(token), uid, ctx.now});
    return token;
}

Response AuthApi::Anonymous(const ServiceContext& ctx) {
    return ctx.Transact([&](SqlTransaction& tx) {
        std::string uid = Crypto::RandomKey(kUidLength);
        tx.Execute("INSERT INTO accounts (uid, display_name, anonymous, created) VALUES (?, '', 1, ?)", {uid, ctx.now});
        return Reply::Json(200, Session(ctx, tx, uid, NewRefreshToken(ctx, tx, uid)));
    });
}

Response AuthApi::Refresh(const ServiceContext& ctx, const nlohmann::json& body) {
    const std::string* token = JsonBody::Text(body, "refreshToken");
    if (!token || token->empty() || token->size() > 256) return Reply::Error(400, "refreshToken must be a token text");
    return ctx.Transact([&](SqlTransaction& tx) {
        auto rows = tx.Query(
            "SELECT r.uid FROM refresh_tokens r JOIN accounts a ON a.uid = r.uid WHERE r.hash = ?",
            {Crypto::Sha256Hex(*token)});
        if (rows.empty()) return Reply::Error(401, "the refresh token is unknown or revoked");
        return Reply::Json(200, Session(ctx, tx, rows[0].Text(0), *token));
    });
}

Response AuthApi::Me(const ServiceContext& ctx, const std::string& uid) {
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        auto rows = tx.Query("SELECT display_name, anonymous FROM accounts WHERE uid = ?", {uid});
        return Reply::Json(200, {{"uid", uid}, {"displayName", rows[0].Text(0)}, {"anonymous", rows[0].Int(1) != 0}});
    });
}

Response AuthApi::Profile(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body) {
    const std::string* name = JsonBody::Text(body, "displayName");
    if (!name || !TextRules::IsPlainText(*name, 1, 64)) {
        return Reply::Error(400, "displayName must be 1 to 64 characters of text");
    }
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        tx.Execute("UPDATE accounts SET display_name = ? WHERE uid = ?", {*name, uid});
        return Reply::Json(200, {{"uid", uid}, {"displayName", *name}});
    });
}

Response AuthApi::DeleteMe(const ServiceContext& ctx, const std::string& uid) {
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        tx.LockRecord("users/" + uid);
        // The player's record and its leaderboard entry go with the account; a game account keeps its
        // binding, so signing in with it again gives back the same uid.
        TreeStore::Write(tx, "users/" + uid, nullptr);
        RankIndex::Set(tx, uid, std::nullopt);
        tx.Execute("DELETE FROM refresh_tokens WHERE uid = ?", {uid});
        tx.Execute("DELETE FROM push_devices WHERE uid = ?", {uid});
        tx.Execute("DELETE FROM accounts WHERE uid = ?", {uid});
        return Reply::Json(200, nlohmann::json::object());
    });
}

Response AuthApi::Credential(const ServiceContext& ctx, const nlohmann::json& body) {
    const std::string* provider = JsonBody::Text(body, "provider");
    const std::string* credential = JsonBody::Text(body, "credential");
    if (!provider || *provider != "games") return Reply::Error(400, "provider must be \"games\"");
    if (!credential || credential->empty() || credential->size() > 256) {
        return Reply::Error(400, "credential must be a credential text");
    }
    // The credential is used up even when the sign-in below is refused, so it is consumed on its own.
    std::optional<std::string> accountId;
    ctx.db.Run([&](SqlTransaction& tx) {
        accountId = GameAccountsApi::Consume(tx, *credential, GameAccountsApi::kCredential, ctx.now);
        return true;
    });
    if (!accountId) return Reply::Error(401, "the credential is unknown, used or expired");
    return ctx.Transact([&](SqlTransaction& tx) {
        tx.LockRecord("game-account/" + *accountId);
        auto rows = tx.Query("SELECT uid, name FROM game_accounts WHERE account_id = ?", {*accountId});
        if (rows.empty()) return Reply::Error(401, "the game account no longer exists");
        std::string uid = rows[0].Text(0);
        if (uid.empty()) {
            uid = Crypto::RandomKey(kUidLength);
            tx.Execute("UPDATE game_accounts SET uid = ? WHERE account_id = ?", {uid, *accountId});
        }
        tx.Execute("INSERT INTO accounts (uid, display_name, anonymous, created) VALUES (?, ?, 0, ?) "
                   "ON CONFLICT (uid) DO NOTHING",
                   {uid, rows[0].Text(1), ctx.now});
        return Reply::Json(200, Session(ctx, tx, uid, NewRefreshToken(ctx, tx, uid)));
    });
}

}  // namespace qf::server
