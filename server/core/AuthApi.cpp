/*
 * Creates accounts, signs players in and out, and keeps a sign-in going by swapping refresh
 * tokens. Each sign-in starts a family of tokens in refresh_tokens: NewRefreshToken adds a member,
 * Refresh retires the one presented and links it to its successor, and SignOut or a replay removes
 * the family. Session builds the common answer and needs the account row to be in place first.
 * DeleteAccount is shared by DeleteMe and by Credential, which may replace an anonymous account
 * with the one bound to a game account; both take hold of the account with HoldForDeletion before
 * calling it.
 */
#include "server/core/AuthApi.h"

#include "server/core/Crypto.h"
#include "server/core/GameAccountsApi.h"
#include "server/core/JsonBody.h"
#include "server/core/Reply.h"
#include "server/core/TextRules.h"
#include "server/core/TreeAccounting.h"
#include "server/storage/RankIndex.h"
#include "server/storage/Referees.h"
#include "server/storage/TreeStore.h"

namespace qf::server {
namespace {

constexpr size_t kRefreshTokenBytes = 32;

// Missing and unusable tokens both come back as nullptr, so callers need one test. The length
// limit keeps oversized text from being hashed or verified.
const std::string* TokenText(const nlohmann::json& body, const char* key, size_t longest) {
    const std::string* token = JsonBody::Text(body, key);
    return token && !token->empty() && token->size() <= longest ? token : nullptr;
}

void RevokeFamily(SqlDatabase& db, const std::string& family) {
    db.Run([&](SqlTransaction& tx) {
        tx.Execute("DELETE FROM refresh_tokens WHERE family = ?", {family});
        return true;
    });
}

}  // namespace

nlohmann::json AuthApi::Session(const ServiceContext& ctx, SqlTransaction& tx, const std::string& uid,
                                const std::string& refreshToken) {
    auto rows = tx.Query("SELECT display_name, anonymous FROM accounts WHERE uid = ?", {uid});
    // Without an account row the answer falls back to an empty name and anonymous, so callers
    // insert the row earlier in the same transaction.
    std::string name = rows.empty() ? "" : rows[0].Text(0);
    bool anonymous = rows.empty() || rows[0].Int(1) != 0;
    return {{"uid", uid},
            {"idToken", ctx.signer.Issue(uid, ctx.now, ctx.now + ctx.settings.idTokenSeconds)},
            {"refreshToken", refreshToken},
            {"expiresIn", ctx.settings.idTokenSeconds},
            {"displayName", name},
            {"anonymous", anonymous}};
}

std::string AuthApi::NewRefreshToken(const ServiceContext& ctx, SqlTransaction& tx, const std::string& uid,
                                     const std::string& family) {
    std::string token = Crypto::RandomToken(kRefreshTokenBytes);
    // The table gets the hash alone; the token itself exists just in the answer to the client, so
    // a lookup has to hash what it is given.
    std::string hash = Crypto::Sha256Hex(token);
    // An empty family means a new sign-in, whose first token names the family by its own hash.
    // Refresh passes the family on, so all later tokens can be removed with one DELETE.
    tx.Execute("INSERT INTO refresh_tokens (hash, uid, created, family, last_used) VALUES (?, ?, ?, ?, ?)",
               {hash, uid, ctx.now, family.empty() ? hash : family, ctx.now});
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
    const std::string* token = TokenText(body, "refreshToken", 256);
    if (!token) return Reply::Error(400, "refreshToken must be a token text");
    std::string hash = Crypto::Sha256Hex(*token);
    std::string reused;
    Response answer = ctx.Transact([&](SqlTransaction& tx) {
        // The body may set this and then be run again, so a value from an earlier run must not
        // linger and end a sign-in by mistake.
        reused.clear();
        // Two refreshes with one token run one after the other; a deletion of the account waits for both.
        std::string lock = tx.Dialect() == SqlDialect::Postgres ? " FOR UPDATE OF r FOR KEY SHARE OF a" : "";
        // The join makes a token whose account is gone count as unknown. Tokens without a
        // last_used are measured from their creation.
        auto rows = tx.Query("SELECT r.uid, r.family, COALESCE(r.last_used, r.created), r.rotated, r.successor "
                             "FROM refresh_tokens r JOIN accounts a ON a.uid = r.uid WHERE r.hash = ?" + lock,
                             {hash});
        if (rows.empty()) return Reply::Error(401, "the refresh token is unknown or revoked");
        std::string uid = rows[0].Text(0), family = rows[0].Text(1);
        if (!rows[0].IsNull(3)) {
            std::string successor = rows[0].Text(4);
            // A client that lost the answer may present the old token again. That counts as a
            // retry within the grace period and as long as the successor has not been rotated
            // itself, since its use would show that the answer did arrive.
            bool retry = ctx.now - rows[0].Int(3) <= kRetryGraceSeconds &&
                         !tx.Query("SELECT 1 FROM refresh_tokens WHERE hash = ? AND rotated IS NULL", {successor}).empty();
            if (!retry) {
                // A retired token came back: one of its holders is not the player. The whole sign-in ends.
                reused = family;
                return Reply::Error(401, "the refresh token was used before; its sign-in has been ended");
            }
            // The successor was issued but not refreshed with, so it gives way to a fresh one;
            // otherwise the family would hold two live tokens.
            tx.Execute("DELETE FROM refresh_tokens WHERE hash = ?", {successor});
        } else if (rows[0].Int(2) + ctx.settings.refreshIdleSeconds <= ctx.now) {
            return Reply::Error(401, "the refresh token expired unused; sign in again");
        }
        std::string next = NewRefreshToken(ctx, tx, uid, family);
        // COALESCE keeps the first rotation time, so retries do not stretch the grace period. If A
        // is rotated at 1000 into B and comes again at 1005, within the grace, B is deleted, A's
        // successor becomes C, and rotated stays 1000.
        tx.Execute("UPDATE refresh_tokens SET rotated = COALESCE(rotated, ?), successor = ? WHERE hash = ?",
                   {ctx.now, Crypto::Sha256Hex(next), hash});
        return Reply::Json(200, Session(ctx, tx, uid, next));
    });
    // The family goes in a transaction of its own once the first has ended, so its removal does
    // not hang on what becomes of a transaction that answers 401.
    if (!reused.empty()) RevokeFamily(ctx.db, reused);
    return answer;
}

Response AuthApi::SignOut(const ServiceContext& ctx, const nlohmann::json& body) {
    const std::string* token = TokenText(body, "refreshToken", 256);
    if (!token) return Reply::Error(400, "refreshToken must be a token text");
    return ctx.Transact([&](SqlTransaction& tx) {
        auto rows = tx.Query("SELECT family FROM refresh_tokens WHERE hash = ?", {Crypto::Sha256Hex(*token)});
        // Whether the token was retired makes no difference: any member found ends the whole
        // sign-in. An unknown token gets the same 200, so signing out twice is no error.
        if (!rows.empty()) tx.Execute("DELETE FROM refresh_tokens WHERE family = ?", {rows[0].Text(0)});
        return Reply::Json(200, nlohmann::json::object());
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
    // This name lives in the accounts table and must not be empty, unlike the name field of the
    // player's record, which AccessRules checks separately.
    if (!name || !TextRules::IsPlainText(*name, 1, 64)) {
        return Reply::Error(400, "displayName must be 1 to 64 characters of text");
    }
    return ctx.WriteAs(uid, [&](SqlTransaction& tx) {
        tx.Execute("UPDATE accounts SET display_name = ? WHERE uid = ?", {*name, uid});
        return Reply::Json(200, {{"uid", uid}, {"displayName", *name}});
    });
}

// Runs inside the caller's transaction, so the parts of an account go together. The answer is the
// peak from TreeAccounting::Forget, which Credential hands on to the account that takes over and
// DeleteMe drops.
double AuthApi::DeleteAccount(SqlTransaction& tx, const std::string& uid) {
    // The player's record and its leaderboard entry go with the account, and its additions leave the
    // world total; a game account keeps its binding, so signing in with it again gives back the same uid.
    TreeStore::Write(tx, "users/" + uid, nullptr);
    RankIndex::Set(tx, uid, std::nullopt);
    Referees::RemoveSharer(tx, uid);
    double peak = TreeAccounting::Forget(tx, uid);
    tx.Execute("DELETE FROM refresh_tokens WHERE uid = ?", {uid});
    tx.Execute("DELETE FROM applied_increments WHERE uid = ?", {uid});
    // Has to come before the devices are deleted, as their rows tell which queued messages belong
    // to this uid. Messages already delivered stay.
    tx.Execute("DELETE FROM push_queue WHERE delivered = 0 AND token IN (SELECT token FROM push_devices WHERE uid = ?)",
               {uid});
    tx.Execute("DELETE FROM push_devices WHERE uid = ?", {uid});
    tx.Execute("DELETE FROM accounts WHERE uid = ?", {uid});
    return peak;
}

Response AuthApi::DeleteMe(const ServiceContext& ctx, const std::string& uid) {
    return ctx.Transact([&](SqlTransaction& tx) {
        // A token can outlive its account, so the hold doubles as the test that there is still
        // something to delete.
        if (!ServiceContext::HoldForDeletion(tx, uid)) {
            return Reply::Error(401, "the account of this token no longer exists");
        }
        DeleteAccount(tx, uid);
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
    // The anonymous account this sign-in replaces on the device, named by its ID token: checked before the
    // credential is used up, so that a wrong one costs nothing.
    std::string replaced;
    if (body.contains("replaces")) {
        const std::string* idToken = TokenText(body, "replaces", 1024);
        // A replaces that is present but unusable refuses the sign-in instead of being ignored;
        // otherwise the player would believe the old account had been taken over.
        auto verified = idToken ? ctx.signer.Verify(*idToken, ctx.now) : std::nullopt;
        if (!verified) return Reply::Error(401, "replaces must be the valid ID token of the account being replaced");
        bool anonymous = false;
        ctx.db.Run([&](SqlTransaction& tx) {
            auto rows = tx.Query("SELECT anonymous FROM accounts WHERE uid = ?", {*verified});
            anonymous = !rows.empty() && rows[0].Int(0) != 0;
            // This transaction reads and changes nothing; the result leaves through the captured
            // flag.
            return false;
        });
        if (!anonymous) return Reply::Error(403, "only an anonymous account is replaced by a sign-in");
        replaced = *verified;
    }
    // The credential is used up even when the sign-in below is refused, so it is consumed on its own.
    std::optional<std::string> accountId;
    ctx.db.Run([&](SqlTransaction& tx) {
        accountId = GameAccountsApi::Consume(tx, *credential, GameAccountsApi::kCredential, ctx.now);
        return true;
    });
    if (!accountId) return Reply::Error(401, "the credential is unknown, used or expired");
    return ctx.Transact([&](SqlTransaction& tx) {
        // Two first sign-ins with one game account could both find no uid and each bind a new one.
        // The lock makes the second wait and then read the uid the first has set.
        tx.LockRecord("game-account/" + *accountId);
        auto rows = tx.Query("SELECT uid, name FROM game_accounts WHERE account_id = ?", {*accountId});
        if (rows.empty()) return Reply::Error(401, "the game account no longer exists");
        std::string uid = rows[0].Text(0);
        // An empty uid marks a game account that has not been signed in with before. From here on
        // the binding stays, and later sign-ins lead to the same uid.
        if (uid.empty()) {
            uid = Crypto::RandomKey(kUidLength);
            tx.Execute("UPDATE game_accounts SET uid = ? WHERE account_id = ?", {uid, *accountId});
        }
        // Creates the account on a first sign-in and again after a deletion, under the bound uid.
        // An account that exists is left as it is, including a display name changed through
        // Profile.
        tx.Execute("INSERT INTO accounts (uid, display_name, anonymous, created) VALUES (?, ?, 0, ?) "
                   "ON CONFLICT (uid) DO NOTHING",
                   {uid, rows[0].Text(1), ctx.now});
        // The replaced account goes as a deletion would take it; the trees it grew may be grown again here.
        if (!replaced.empty() && replaced != uid && ServiceContext::HoldForDeletion(tx, replaced)) {
            // DeleteAccount is an argument, so it has finished, and the old additions have left
            // the world total, before Seed passes the peak to the new uid.
            TreeAccounting::Seed(tx, ctx.settings, uid, DeleteAccount(tx, replaced), ctx.now);
        }
        return Reply::Json(200, Session(ctx, tx, uid, NewRefreshToken(ctx, tx, uid)));
    });
}

}  // namespace qf::server
