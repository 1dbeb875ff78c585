/*
 * Opens the server's state, routes requests to the API classes and runs housekeeping. Handle wraps
 * Route and turns exceptions into error replies. Route answers a few fixed pages, checks body size
 * and token, builds the ServiceContext and makes sure the request is counted; Dispatch then picks
 * the API by path and method. Requests share the database, the signer, the gates and the time of
 * the next housekeeping round, which is moved on by an atomic exchange.
 */
#include "server/core/Service.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "server/core/AnalyticsApi.h"
#include "server/core/AuthApi.h"
#include "server/core/ClientAddress.h"
#include "server/core/ConfigApi.h"
#include "server/core/Crypto.h"
#include "server/core/DatabaseApi.h"
#include "server/core/GameAccountsApi.h"
#include "server/core/JsonBody.h"
#include "server/core/GamePages.h"
#include "server/core/LinksApi.h"
#include "server/core/PushApi.h"
#include "server/core/RateLimiter.h"
#include "server/core/Reply.h"
#include "server/core/ServiceContext.h"
#include "server/core/SignInGuard.h"
#include "server/core/Url.h"
#include "server/storage/Schema.h"
#include "server/storage/SqlError.h"

namespace qf::server {
namespace {

constexpr size_t kMaxBody = 64 * 1024;
constexpr std::string_view kDbPrefix = "/v1/db/";
// Analytics batches parsed at once: a parsed batch of 1 MiB takes several times that in memory.
constexpr int kIntakeSlots = 8;
constexpr auto kIntakeWait = std::chrono::milliseconds(2000);
// Rows of each expired kind one housekeeping round removes.
constexpr int64_t kExpiredBatch = 10000;

// Matches the lower-case header name that Request promises, but the scheme exactly. A header with
// another scheme, or with "bearer", yields an empty token, so the request goes on as one without
// sign-in and is not refused here.
std::string BearerToken(const Request& request) {
    auto found = request.headers.find("authorization");
    if (found == request.headers.end()) return {};
    constexpr std::string_view kBearer = "Bearer ";
    if (found->second.rfind(kBearer, 0) != 0) return {};
    return found->second.substr(kBearer.size());
}

// Hashes that fit in an eighth of the memory, at most one a core: a burst of sign-ins cannot exhaust either.
int PasswordSlots(const ServiceSettings& settings) {
    // A positive setting wins over the estimate below.
    if (settings.passwordSlots > 0) return settings.passwordSlots;
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // Assumes 1 GiB when the system does not report its memory.
    int64_t memory = pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : int64_t(1) << 30;
    // With 8 GiB and 64 MiB per hash, an eighth is 1 GiB, which gives 16 slots, cut to 4 on four
    // cores. The inner max avoids a division by zero when no limit is set.
    int64_t byMemory = memory / 8 / std::max<int64_t>(1, static_cast<int64_t>(settings.passwordMemLimit));
    // hardware_concurrency may answer 0 when it cannot tell; at least 1 keeps the bounds of the
    // clamp in order.
    int64_t cores = std::max<unsigned>(1, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp<int64_t>(byMemory, 1, cores));
}

}  // namespace

// The first step that fails ends the opening with nullptr, so the Service is constructed only once
// the secret, the database and the tables are ready. libsodium comes first because it has to be
// initialized before its functions are used.
std::unique_ptr<Service> Service::Open(const ServiceSettings& settings, std::string* error) {
    if (!Crypto::Init()) {
        *error = "libsodium cannot start";
        return nullptr;
    }
    std::string secret = TokenSigner::LoadSecret(settings.dataDir, settings.signingSecret, error);
    if (secret.empty()) return nullptr;
    auto db = SqlDatabase::Open(settings.database, settings.poolSize, error);
    if (!db) return nullptr;
    try {
        Schema::Create(*db);
    } catch (const SqlError& e) {
        *error = std::string("cannot create the tables: ") + e.what();
        return nullptr;
    }
    return std::unique_ptr<Service>(new Service(settings, std::move(db), std::move(secret)));
}

// Members are initialized in the order of their declaration, so settings_ must be declared before
// gates_, which reads it. The parameter itself has been moved from by then.
Service::Service(ServiceSettings settings, std::unique_ptr<SqlDatabase> db, std::string secret)
    : settings_(std::move(settings)),
      db_(std::move(db)),
      signer_(std::move(secret)),
      gates_(settings_, PasswordSlots(settings_), kIntakeSlots) {}

int64_t Service::Now() const { return settings_.clock ? settings_.clock() : static_cast<int64_t>(std::time(nullptr)); }

Response Service::Handle(const Request& request) {
    try {
        return Route(request);
    } catch (const SqlError& e) {
        // Tells the disk gate about the failed write; Health consults the same gate.
        if (e.diskFull) gates_.disk.WriteFailedFull(Now());
        // The query is cut off before logging because it can carry a device token, as in a push
        // poll.
        spdlog::error("database failure on {} {}: {}", request.method, request.target.substr(0, request.target.find('?')),
                      e.what());
        // A transient failure answers 503, which invites a retry; other database failures answer
        // 500.
        return Reply::Error(e.transient ? 503 : 500, e.transient ? "the database is busy; try again"
                                                                 : "the database failed");
    } catch (const std::exception& e) {
        spdlog::error("failure on {} {}: {}", request.method, request.target.substr(0, request.target.find('?')),
                      e.what());
        return Reply::Error(500, "internal error");
    }
}

Response Service::Route(const Request& request) {
    const std::string& method = request.method;
    size_t question = request.target.find('?');
    std::string path = request.target.substr(0, question);
    // The test for npos matters: npos + 1 wraps to 0, and a target without a question mark would
    // become its own query.
    std::string rawQuery = question == std::string::npos ? "" : request.target.substr(question + 1);
    int64_t now = Now();

    // Fixed pages first: they are cheap and the reachability probe must not depend on the database.
    if (method == "GET" && path == "/v1/health") return Health(now);
    if (method == "GET" && path == "/probe") return Reply::Text(200, "ok");
    if (method == "GET" && path == "/index.php") {
        if (rawQuery != "index=get_time") return Reply::Error(404, "unknown index");
        return Reply::Text(200, std::to_string(now));
    }

    // A refusal is stored and not returned at once, so that the request still passes the counting
    // at the end.
    std::optional<Response> refused;
    size_t limit = path == "/v1/analytics" ? AnalyticsApi::kMaxBody : kMaxBody;
    std::string uid;
    std::string token = BearerToken(request);
    // Size is checked before the token, so an oversized request skips verification and is counted
    // by its address alone.
    if (request.body.size() > limit) {
        refused = Reply::Error(413, "the body is larger than " + std::to_string(limit / 1024) + " KiB");
    } else if (!token.empty()) {
        auto verified = signer_.Verify(token, now);
        if (verified) {
            // The only place uid is set; an empty uid means not signed in from here on.
            uid = *verified;
        } else {
            refused = Reply::Error(401, "the ID token is invalid or expired");
        }
    }
    MaintainWhenDue(now);
    ServiceContext ctx(settings_, *db_, signer_, gates_, now,
                       {uid, ClientAddress::Key(request.remoteAddress), settings_.requestsPerMinutePerUid,
                        settings_.requestsPerMinutePerAddress});
    Response response = refused ? *refused : Dispatch(ctx, request, path, rawQuery);
    // A request answered without touching the database is still counted.
    if (!ctx.Admitted()) {
        // A passed limit replaces the answer already made with the 429.
        if (auto refusal = ctx.Admit()) return *refusal;
    }
    return response;
}

Response Service::Dispatch(const ServiceContext& ctx, const Request& request, const std::string& path,
                           const std::string& rawQuery) {
    const std::string& method = request.method;
    const std::string& uid = ctx.Uid();

    // Skips the three characters of "/l/". A broken escape turns into an empty code, and Follow
    // decides on it like on other codes.
    if (method == "GET" && path.rfind("/l/", 0) == 0) {
        auto code = Url::Decode(path.substr(3), false);
        return LinksApi::Follow(ctx, code.value_or(""));
    }
    // Takes the raw query because the sharer's uid stands there alone, not as name=value.
    if (method == "GET" && path == "/play") return LinksApi::Page(ctx, rawQuery);
    if (method == "GET") {
        if (auto page = GamePages::Page(path)) return *page;
    }

    auto query = Url::ParseQuery(rawQuery);
    // Runs after the public pages, so a broken escape in the query does not make this check refuse
    // them.
    if (!query) return Reply::Error(400, "the query has a broken escape");
    nlohmann::json body = nlohmann::json::object();
    bool wantsBody = method == "POST" || method == "PUT" || method == "PATCH";
    bool isDb = path.rfind(kDbPrefix, 0) == 0 || path == "/v1/db";
    // A large batch is parsed only while a slot is held, so that a burst of them cannot take all memory.
    ConcurrencyGate::Pass intake;
    if (method == "POST" && path == "/v1/analytics" && !uid.empty()) {
        // The pass is declared outside this block, so the slot stays held until Dispatch returns,
        // through both the parsing and AnalyticsApi::Intake.
        intake = gates_.intake.Enter(kIntakeWait);
        if (!intake) return Reply::RateLimited(1, "the analytics intake is busy; try again");
    }
    // Database calls are left out: DatabaseApi::Handle receives the whole request with its body
    // unparsed.
    if (wantsBody && !isDb) {
        std::string error;
        // An empty body counts as {}, so a call without parameters, such as an anonymous sign-in,
        // may send none.
        if (!JsonBody::Parse(request.body.empty() ? "{}" : request.body, &body, &error)) return Reply::Error(400, error);
    }

    // Calls open to anyone: they are how a caller gets a token. Some do slow or separate work before their
    // first transaction, so they are counted up front.
    if (method == "POST" && (path.rfind("/v1/games/", 0) == 0 || path == "/v1/auth/credential")) {
        if (auto refusal = ctx.Admit()) return *refusal;
    }
    // Another method on one of these paths matches nothing here and is not in the list below, so
    // it ends in 404, not 405.
    if (method == "POST") {
        if (path == "/v1/auth/anonymous") return AuthApi::Anonymous(ctx);
        if (path == "/v1/auth/refresh") return AuthApi::Refresh(ctx, body);
        if (path == "/v1/auth/signout") return AuthApi::SignOut(ctx, body);
        if (path == "/v1/auth/credential") return AuthApi::Credential(ctx, body);
        if (path == "/v1/games/accounts") return GameAccountsApi::CreateAccount(ctx, body);
        if (path == "/v1/games/signin") return GameAccountsApi::SignIn(ctx, body);
        if (path == "/v1/games/exchange") return GameAccountsApi::Exchange(ctx, body);
    }

    // A new signed-in endpoint needs an entry here as well as a branch below, or it answers 404.
    // The push entry covers a whole prefix, so an unknown path under it reaches the 405 at the
    // end.
    bool known = isDb || path == "/v1/auth/me" || path == "/v1/auth/profile" || path == "/v1/config" ||
                 path == "/v1/links" || path == "/v1/analytics" || path.rfind("/v1/push/", 0) == 0;
    // Tested before the sign-in, so an unknown path is 404 with or without a token, and a known
    // one without a token is 401.
    if (!known) return Reply::Error(404, "no such endpoint");
    if (uid.empty()) return Reply::Error(401, "this call needs authorization: Bearer <idToken>");

    if (isDb) {
        // "/v1/db" and "/v1/db/" both give an empty path. The rest is handed on with its escapes
        // still in place.
        std::string encoded = path.size() > kDbPrefix.size() ? path.substr(kDbPrefix.size()) : "";
        return DatabaseApi::Handle(ctx, request, uid, encoded, *query);
    }
    if (path == "/v1/auth/me" && method == "GET") return AuthApi::Me(ctx, uid);
    if (path == "/v1/auth/me" && method == "DELETE") return AuthApi::DeleteMe(ctx, uid);
    if (path == "/v1/auth/profile" && method == "POST") return AuthApi::Profile(ctx, uid, body);
    if (path == "/v1/config" && method == "GET") return ConfigApi::Get(ctx, uid);
    if (path == "/v1/links" && method == "POST") return LinksApi::Create(ctx, uid, body);
    if (path == "/v1/analytics" && method == "POST") return AnalyticsApi::Intake(ctx, uid, body, request.body.size());
    if (path == "/v1/push/register" && method == "POST") return PushApi::Register(ctx, uid, body);
    if (path == "/v1/push/release" && method == "POST") return PushApi::Release(ctx, uid, body);
    if (path == "/v1/push/messages" && method == "GET") return PushApi::Messages(ctx, uid, *query);
    return Reply::Error(405, "method not allowed here");
}

Response Service::Health(int64_t now) const {
    // The HTTP status is 200 in either state; a monitor has to read the status member to notice
    // the degraded one.
    if (!gates_.disk.Short(now)) return Reply::Json(200, {{"status", "available"}});
    nlohmann::json answer = {{"status", "degraded"}, {"reasons", {"the disk is nearly full"}}};
    // A negative figure is left out of the answer.
    if (int64_t free = gates_.disk.FreeBytes(); free >= 0) answer["freeDiskBytes"] = free;
    return Reply::Json(200, answer);
}

void Service::MaintainWhenDue(int64_t now) {
    // Zero or a negative interval turns housekeeping off.
    if (settings_.maintenanceSeconds <= 0) return;
    int64_t due = nextMaintenance_.load();
    // 0 means that no round has been scheduled yet.
    if (due == 0) {
        // The first request of a process only sets the clock going.
        nextMaintenance_.compare_exchange_strong(due, now + settings_.maintenanceSeconds);
        return;
    }
    // The thread whose exchange succeeds runs the round; a rival holding the same old value fails
    // and goes on. With due = 1000, now = 1010 and an interval of 300, the next round is due at
    // 1310. The time moves before the work starts, so a failed round is not repeated until then.
    if (now < due || !nextMaintenance_.compare_exchange_strong(due, now + settings_.maintenanceSeconds)) return;
    // The round runs inside a player's request, so a database failure is logged here and that
    // request is still answered.
    try {
        Maintain();
    } catch (const SqlError& e) {
        spdlog::warn("housekeeping failed: {}", e.what());
    }
}

void Service::Maintain() {
    int64_t now = Now();
    AnalyticsApi::RollUp(*db_, now, settings_.analyticsRetentionDays);
    db_->Run([&](SqlTransaction& tx) {
        // Each kind in a bounded batch, found through an index; what is left goes in the next round.
        auto expire = [&](const std::string& table, const std::string& key, const std::string& condition,
                          std::vector<SqlValue> params) {
            // The batch size goes in last because LIMIT holds the last placeholder, after those of
            // the condition.
            params.emplace_back(kExpiredBatch);
            tx.Execute("DELETE FROM " + table + " WHERE " + key + " IN (SELECT " + key + " FROM " + table + " WHERE " +
                           condition + " LIMIT ?)",
                       params);
        };
        // A token that was never used has no last_used and ages from its creation.
        expire("refresh_tokens", "hash", "COALESCE(last_used, created) < ?", {now - settings_.refreshIdleSeconds});
        // A row goes only when the memory span has passed and the lock has ended, so a long lock
        // is not lifted early by the cleanup.
        expire("signin_failures", "caller", "last_failure < ? AND locked_until < ?",
               {now - SignInGuard::kMemorySeconds, now});
        expire("game_codes", "hash", "expires < ?", {now});
        // Written out because the key has two columns, while expire handles one.
        tx.Execute("DELETE FROM applied_increments WHERE (uid, id) IN (SELECT uid, id FROM applied_increments "
                   "WHERE at < ? LIMIT ?)",
                   {now - settings_.incrementIdSeconds, kExpiredBatch});
        return true;
    });
#ifdef __GLIBC__
    // After a burst of large requests the freed memory stays with the allocator's arenas until trimmed.
    malloc_trim(0);
#endif
}

}  // namespace qf::server
