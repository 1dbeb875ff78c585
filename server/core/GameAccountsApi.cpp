/*
 * Creates accounts with a name and password, and turns a correct password into a serverAuthCode
 * and that code into a credential. Both are random tokens kept in game_codes as a SHA-256 digest
 * with a kind and an expiry: Issue writes them and Consume spends them. Password hashing needs a
 * slot from ctx.gates.passwords and runs between database transactions, so SignIn reads the stored
 * hash in one transaction and issues the code in another.
 */
#include "server/core/GameAccountsApi.h"

#include "server/core/Crypto.h"
#include "server/core/JsonBody.h"
#include "server/core/Reply.h"
#include "server/core/SignInGuard.h"
#include "server/core/TextRules.h"

namespace qf::server {
namespace {

constexpr size_t kCodeBytes = 32;

// Only ASCII passes, so the byte count is also the character count.
bool IsAccountName(const std::string& name) {
    if (name.size() < 3 || name.size() > 32) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

// Name and password of a request body, or the refusal to send back.
std::optional<Response> ReadCredentials(const nlohmann::json& body, std::string* name, std::string* password) {
    const std::string* n = JsonBody::Text(body, "name");
    const std::string* p = JsonBody::Text(body, "password");
    if (!n || !IsAccountName(*n)) return Reply::Error(400, "name must be 3 to 32 of A-Z a-z 0-9 _ . -");
    // IsUtf8 is tested before Length, so Length only sees valid UTF-8.
    if (!p || !TextRules::IsUtf8(*p) || TextRules::Length(*p) < 8 || TextRules::Length(*p) > 128) {
        return Reply::Error(400, "password must be 8 to 128 characters");
    }
    *name = *n;
    *password = *p;
    // nullopt means success here; name and password are written only when both passed.
    return std::nullopt;
}

// A slot for one password hash, or the refusal when none came free in time.
std::optional<Response> EnterHashSlot(const ServiceContext& ctx, ConcurrencyGate::Pass* pass) {
    *pass = ctx.gates.passwords.Enter(std::chrono::milliseconds(ctx.settings.passwordWaitMs));
    // The slot belongs to the caller's Pass, which gives it back when it is overwritten with an
    // empty one or goes out of scope.
    if (*pass) return std::nullopt;
    return Reply::RateLimited(1, "the server is checking as many passwords as its memory allows; try again");
}

// Checks password against hash, or against a stand-in hash of the same cost when the name is unknown,
// so that an unknown name takes as long as a wrong password.
bool CheckPassword(const ServiceContext& ctx, const std::string& hash, const std::string& password) {
    // An empty hash stands for an unknown name: SignIn leaves it empty when no row matches.
    if (!hash.empty()) return Crypto::VerifyPassword(hash, password);
    // The first unknown name pays for making this hash, within the slot it already holds. Requests
    // that arrive meanwhile wait for it, and later ones reuse it.
    std::call_once(ctx.gates.unknownNameHashOnce, [&] {
        ctx.gates.unknownNameHash = Crypto::HashPassword(Crypto::RandomToken(24), ctx.settings.passwordOpsLimit,
                                                         ctx.settings.passwordMemLimit);
    });
    // The result is dropped on purpose: only the time spent matters, and an unknown name must fail
    // whatever the password.
    Crypto::VerifyPassword(ctx.gates.unknownNameHash, password);
    return false;
}

// A false answer reserves nothing: another request can still take the name before the insert in
// CreateAccount, which has the final say.
bool NameTaken(const ServiceContext& ctx, const std::string& name) {
    bool taken = false;
    ctx.db.Run([&](SqlTransaction& tx) {
        taken = !tx.Query("SELECT 1 FROM game_accounts WHERE lower(name) = lower(?)", {name}).empty();
        return false;
    });
    return taken;
}

}  // namespace

// Runs in the caller's transaction, so the code exists only if that commits. The plain token is
// returned once and cannot be read back from its stored digest. With now at 1000 and
// gameCodeSeconds at 300, expires is 1300: Consume accepts the code at 1299 and refuses it at
// 1300. About one call in a hundred also deletes expired rows.
std::string GameAccountsApi::Issue(const ServiceContext& ctx, SqlTransaction& tx, const std::string& accountId,
                                   const char* kind) {
    std::string code = Crypto::RandomToken(kCodeBytes);
    tx.Execute("INSERT INTO game_codes (hash, kind, account_id, expires, used) VALUES (?, ?, ?, ?, 0)",
               {Crypto::Sha256Hex(code), std::string(kind), accountId, ctx.now + ctx.settings.gameCodeSeconds});
    // Expired codes are of no use to anyone; clear them now and then.
    if (Crypto::RandomBelow(100) == 0) tx.Execute("DELETE FROM game_codes WHERE expires < ?", {ctx.now});
    return code;
}

std::optional<std::string> GameAccountsApi::Consume(SqlTransaction& tx, const std::string& code, const char* kind,
                                                    int64_t now) {
    std::string hash = Crypto::Sha256Hex(code);
    // The conditional update is what makes a code single-use when two requests race with it.
    if (tx.Execute("UPDATE game_codes SET used = 1 WHERE hash = ? AND kind = ? AND used = 0 AND expires > ?",
                   {hash, std::string(kind), now}) != 1) {
        // Unknown, used, expired and wrong-kind codes all end here, so the caller cannot tell them
        // apart. Matching on kind keeps a server code from being spent as a credential.
        return std::nullopt;
    }
    auto rows = tx.Query("SELECT account_id FROM game_codes WHERE hash = ?", {hash});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
}

Response GameAccountsApi::CreateAccount(const ServiceContext& ctx, const nlohmann::json& body) {
    std::string name, password;
    if (auto refusal = ReadCredentials(body, &name, &password)) return *refusal;
    // A taken name is refused before the costly hash.
    if (NameTaken(ctx, name)) return Reply::Error(409, "the account name is taken");
    // The slot is held only while hashing and is given back before the insert, so that waiting for
    // the database does not keep other passwords from being checked.
    ConcurrencyGate::Pass pass;
    if (auto refusal = EnterHashSlot(ctx, &pass)) return *refusal;
    std::string hash = Crypto::HashPassword(password, ctx.settings.passwordOpsLimit, ctx.settings.passwordMemLimit);
    pass = ConcurrencyGate::Pass();
    if (hash.empty()) return Reply::Error(503, "the password could not be hashed; try again later");
    return ctx.Transact([&](SqlTransaction& tx) {
        std::string accountId = Crypto::RandomKey(20);
        // Names are unique without regard to letter case: the index on lower(name) refuses "Fern" beside "fern".
        if (tx.Execute("INSERT INTO game_accounts (account_id, name, password_hash, uid, created) "
                       "VALUES (?, ?, ?, NULL, ?) ON CONFLICT DO NOTHING",
                       {accountId, name, hash, ctx.now}) != 1) {
            // No row was inserted, so another request took the name after the NameTaken check
            // above.
            return Reply::Error(409, "the account name is taken");
        }
        return Reply::Json(200, {{"accountId", accountId}});
    });
}

// The hash slot is taken before the guard is asked, so a request turned away because the server is
// busy never reaches guard.Attempt.
Response GameAccountsApi::SignIn(const ServiceContext& ctx, const nlohmann::json& body) {
    std::string name, password;
    if (auto refusal = ReadCredentials(body, &name, &password)) return *refusal;
    ConcurrencyGate::Pass pass;
    if (auto refusal = EnterHashSlot(ctx, &pass)) return *refusal;
    SignInGuard guard(ctx.settings, name, ctx.Address());
    std::optional<Response> refusal;
    std::string accountId, hash;
    ctx.db.Run([&](SqlTransaction& tx) {
        refusal = guard.Attempt(tx, ctx.now);
        if (refusal) return false;
        auto rows = tx.Query("SELECT account_id, password_hash FROM game_accounts WHERE lower(name) = lower(?)", {name});
        if (!rows.empty()) {
            accountId = rows[0].Text(0);
            hash = rows[0].Text(1);
        }
        // Returning true keeps what the guard recorded before the password is checked. A wrong
        // password never reaches the second transaction, so the attempt stays on record.
        return true;
    });
    if (refusal) return *refusal;
    // The slow hash is checked outside any transaction so that it holds no database lock.
    bool correct = CheckPassword(ctx, hash, password);
    pass = ConcurrencyGate::Pass();
    if (!correct) return Reply::Error(401, "wrong account name or password");
    // Clearing the guard and storing the new code share one transaction, so they take effect
    // together or not at all.
    return ctx.Transact([&](SqlTransaction& tx) {
        guard.Succeeded(tx);
        return Reply::Json(200, {{"accountId", accountId}, {"serverAuthCode", Issue(ctx, tx, accountId, kServerCode)}});
    });
}

Response GameAccountsApi::Exchange(const ServiceContext& ctx, const nlohmann::json& body) {
    const std::string* code = JsonBody::Text(body, "serverAuthCode");
    // The length is bounded before the text is hashed and looked up.
    if (!code || code->empty() || code->size() > 256) return Reply::Error(400, "serverAuthCode must be a code text");
    std::optional<std::string> accountId;
    // The code is spent first, so a credential is issued only to the one request for which Consume
    // answered an account.
    ctx.db.Run([&](SqlTransaction& tx) {
        accountId = Consume(tx, *code, kServerCode, ctx.now);
        return true;
    });
    if (!accountId) return Reply::Error(401, "the server code is unknown, used or expired");
    return ctx.Transact([&](SqlTransaction& tx) {
        return Reply::Json(200, {{"credential", Issue(ctx, tx, *accountId, kCredential)}});
    });
}

}  // namespace qf::server
