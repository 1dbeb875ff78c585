// quillfern-server: serves the backend protocol over HTTP, and runs the operators' commands.
#include <CLI/CLI.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

#include "server/core/AnalyticsApi.h"
#include "server/core/ConfigApi.h"
#include "server/core/HttpServer.h"
#include "server/core/PushApi.h"
#include "server/core/Service.h"
#include "server/storage/Schema.h"
#include "server/storage/SqlError.h"

namespace {

using qf::server::ServiceSettings;

// Splits at the last colon, so that the colons inside an IPv6 host stay with the host:
// "[::1]:8787" gives "::1" and 8787. On false, *host may already have been overwritten, but *port
// is untouched.
bool SplitListen(const std::string& listen, std::string* host, int* port) {
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos) return false;
    *host = listen.substr(0, colon);
    // The brackets go only as a pair. "[]" leaves an empty host, which the check below refuses.
    if (host->size() >= 2 && host->front() == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
    char* end = nullptr;
    long p = std::strtol(listen.c_str() + colon + 1, &end, 10);
    if (host->empty() || *end != '\0' || p < 0 || p > 65535 || end == listen.c_str() + colon + 1) return false;
    *port = static_cast<int>(p);
    return true;
}

// Runs the server until a signal or until serving ends on its own. Returns 2 for unusable
// arguments, 1 when start-up or serving fails and 0 after a normal stop. settings is a copy,
// because the public address may be filled in here.
int Serve(ServiceSettings settings, const std::string& listen, const std::string& tlsCert, const std::string& tlsKey,
          bool publicUrlGiven, const qf::server::HttpSettings& httpSettings) {
    std::string host;
    int port = 0;
    if (!SplitListen(listen, &host, &port)) {
        std::cerr << "--listen must be HOST:PORT, e.g. 127.0.0.1:8787\n";
        return 2;
    }
    // True when exactly one of the two is given.
    if (tlsCert.empty() != tlsKey.empty()) {
        std::cerr << "--tls-cert and --tls-key go together\n";
        return 2;
    }
    // Every thread started from here on inherits the blocked signals; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // sigwait needs the signals blocked in every thread; in a thread that left them open, the
    // default action would end the process without http.Stop. The mask must therefore be set
    // before anything below can start a thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Bind first: with port 0 the public address is known only once the port is chosen.
    std::string scheme = tlsCert.empty() ? "http" : "https";
    qf::server::HttpServer http(httpSettings);
    if (!tlsCert.empty() && !http.UseTls(tlsCert, tlsKey)) {
        std::cerr << "cannot load the TLS certificate or key\n";
        return 1;
    }
    // The result is the port in use, which differs from port when that is 0; a negative result
    // means failure.
    int bound = http.Bind(host, port);
    if (bound < 0) {
        std::cerr << "cannot listen on " << listen << "\n";
        return 1;
    }
    std::string address = scheme + "://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                          std::to_string(bound);
    // Must come before Service::Open, which receives the settings.
    if (!publicUrlGiven) settings.publicUrl = address;
    std::string error;
    auto service = qf::server::Service::Open(settings, &error);
    if (!service) {
        std::cerr << "cannot start: " << error << "\n";
        return 1;
    }
    std::printf("listening on %s\n", address.c_str());
    // Standard output to a pipe or file is normally buffered in blocks, so without the flush a
    // process that reads the port from this line could wait for it indefinitely.
    std::fflush(stdout);

    // The thread uses stopSignals and http by reference, so it has to be joined before Serve
    // returns. It is started after the last early return, because destroying a thread that is
    // still joinable terminates the program.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (signal != 0) spdlog::info("stopping on signal {}", signal);
        http.Stop();
    });
    bool ok = http.Run(*service);
    // Wake the waiter when serving ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    spdlog::info("stopped");
    return ok ? 0 : 1;
}

// Opens the database for the operators' commands and creates the schema before any of them runs.
// Both kinds of failure are printed here and become null, so that main only has to pick the exit
// code.
std::unique_ptr<qf::server::SqlDatabase> OpenDatabase(const ServiceSettings& settings) {
    std::string error;
    auto db = qf::server::SqlDatabase::Open(settings.database, 2, &error);
    if (!db) {
        std::cerr << error << "\n";
        return nullptr;
    }
    try {
        qf::server::Schema::Create(*db);
    } catch (const qf::server::SqlError& e) {
        std::cerr << e.what() << "\n";
        return nullptr;
    }
    return db;
}

}  // namespace

// Binds the options to the settings, parses, then either serves or runs one command on the
// database. Exit code 1 stands for a failed database or server, 2 for input that a command or
// Serve refuses; errors of the command line itself get the codes of CLI11.
int main(int argc, char** argv) {
    // Logs go to standard error, which keeps standard output for the listening line and the
    // results of commands.
    spdlog::set_default_logger(spdlog::stderr_color_mt("quillfern-server"));
#ifdef __GLIBC__
    // A few allocator arenas instead of eight a core: memory freed after a burst of requests goes back to
    // a few places that housekeeping trims, instead of staying spread over a hundred.
    mallopt(M_ARENA_MAX, 4);
#endif
    ServiceSettings settings;
    // The options count in days while the settings hold seconds, so the defaults are converted
    // here and back after parsing. The division drops a remainder, so a default has to be a whole
    // number of days to come back unchanged.
    int64_t refreshIdleDays = settings.refreshIdleSeconds / 86400;
    int64_t incrementIdDays = settings.incrementIdSeconds / 86400;
    std::string listen = "127.0.0.1:8787";
    std::string tlsCert, tlsKey;
    qf::server::HttpSettings http;
    // Held as seconds in a double, so that the options accept fractions; the default of 60000 ms
    // shows as 60.
    double idleTimeout = std::chrono::duration<double>(http.idleTimeout).count();
    double headerTimeout = std::chrono::duration<double>(http.headerTimeout).count();

    CLI::App app{"quillfern-server: the Quillfern backend (sign-in, realtime database, remote configuration, links,\n"
                 "time, probe, analytics and push) over JSON and HTTP.\n"
                 "The signing secret is read from the environment variable QUILLFERN_SIGNING_SECRET when set,\n"
                 "else from DATA_DIR/signing-secret, created on first start."};
    app.add_option("--listen", listen, "address to listen on, HOST:PORT (port 0 picks a free one)")
        ->capture_default_str();
    // The option is kept because its count tells later whether --db was given, and so whether the
    // default path must be built.
    auto* dbOption = app.add_option("--db", settings.database,
                                    "sqlite:PATH or postgresql://USER@HOST:PORT/DB (default: sqlite:DATA_DIR/quillfern-server.db)");
    app.add_option("--data-dir", settings.dataDir, "directory of the signing secret")->capture_default_str();
    app.add_option("--tls-cert", tlsCert, "PEM certificate file; serve HTTPS");
    app.add_option("--tls-key", tlsKey, "PEM private key file of --tls-cert");
    // Kept for the same reason: Serve replaces the URL by the listening address only when the
    // option was not given.
    auto* publicUrl = app.add_option("--public-url", settings.publicUrl,
                                     "base address of short links and the web page (default: the listening address)");
    app.add_option("--threads", http.workers, "worker threads that run requests (connections are served apart from them)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--io-threads", http.ioThreads, "threads that read and write the connections")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--queue", http.queuedRequests, "requests that may wait for a worker thread; more get 503")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--idle-timeout", idleTimeout, "seconds a kept-alive connection may stay without a request")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--header-timeout", headerTimeout, "seconds from a request's first byte to the end of its header")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--max-connections", http.maxConnections, "open connections in all")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--max-connections-per-address", http.maxConnectionsPerAddress,
                   "open connections from one address (an IPv6 /64 counts as one)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--pool", settings.poolSize, "PostgreSQL connections")->capture_default_str();
    app.add_option("--rate-limit-uid", settings.requestsPerMinutePerUid, "requests per minute per account")
        ->capture_default_str();
    app.add_option("--rate-limit-address", settings.requestsPerMinutePerAddress, "requests per minute per address")
        ->capture_default_str();
    app.add_option("--tree-increment-limit", settings.treeIncrementLimit,
                   "largest change of Trees/treecount in one request")
        ->capture_default_str();
    app.add_option("--tree-daily-limit", settings.treeDailyLimit,
                   "largest total change of Trees/treecount per player and day")
        ->capture_default_str();
    app.add_option("--tree-growth-per-hour", settings.treeGrowthPerHour,
                   "trees a player's own totaltrees may grow by each hour")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--tree-growth-burst", settings.treeGrowthBurst,
                   "trees a player's own totaltrees may grow by at once")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--password-ops", settings.passwordOpsLimit, "argon2id passes for game-account passwords")
        ->capture_default_str();
    app.add_option("--password-mem", settings.passwordMemLimit, "argon2id memory in bytes")->capture_default_str();
    app.add_option("--password-slots", settings.passwordSlots,
                   "password hashes at once (default: what an eighth of the memory holds, at most one a core)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--signin-lock-after", settings.nameFailuresBeforeLock,
                   "failed sign-ins that lock an account name (slowed down from half of them)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--signin-lock-after-address", settings.addressFailuresBeforeLock,
                   "failed sign-ins that lock an address")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--signin-lock-seconds", settings.signInLockSeconds, "how long a lock lasts")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--refresh-idle-days", refreshIdleDays, "days after which an unused refresh token expires")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--increment-id-days", incrementIdDays,
                   "days an increment's id is remembered, so that a client's repeat of it counts once")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--analytics-events-uid", settings.analyticsEventsPerUid, "analytics events per account and day")
        ->capture_default_str();
    app.add_option("--analytics-bytes-uid", settings.analyticsBytesPerUid, "analytics bytes per account and day")
        ->capture_default_str();
    app.add_option("--analytics-events-address", settings.analyticsEventsPerAddress,
                   "analytics events per address and day")
        ->capture_default_str();
    app.add_option("--analytics-bytes-address", settings.analyticsBytesPerAddress, "analytics bytes per address and day")
        ->capture_default_str();
    app.add_option("--analytics-retention-days", settings.analyticsRetentionDays,
                   "days analytics events are kept before they are rolled up into daily counts (0: kept)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--min-free-disk", settings.minFreeDiskBytes,
                   "free bytes below which the health check says degraded and analytics pause")
        ->capture_default_str();

    auto* config = app.add_subcommand("config", "remote configuration parameters");
    auto* configSet = config->add_subcommand("set", "set a parameter");
    std::string key, value;
    configSet->add_option("KEY", key)->required();
    configSet->add_option("VALUE", value)->required();
    auto* configList = config->add_subcommand("list", "print every parameter");
    // Exactly one subcommand has to follow, so "config" alone is a parse error and the dispatch
    // below finds either set or list. The app itself has no such rule, since a call without a
    // command means serving.
    config->require_subcommand(1);

    auto* analytics = app.add_subcommand("analytics", "analytics events");
    auto* analyticsReport = analytics->add_subcommand("report", "print event counts by day and event");
    analytics->require_subcommand(1);

    auto* push = app.add_subcommand("push", "push messages");
    auto* pushSend = push->add_subcommand("send", "queue a message for one device or for all");
    std::string from, title, body, token;
    pushSend->add_option("--from", from, "sender")->required();
    pushSend->add_option("--title", title, "title")->required();
    pushSend->add_option("--body", body, "text")->required();
    // Not required: token stays empty when left out and is passed on that way.
    pushSend->add_option("--token", token, "device token (default: every registered device)");
    push->require_subcommand(1);

    // The variables bound above hold the user's values only after this line. On a parse error or
    // --help the macro returns from main with the exit code of CLI11.
    CLI11_PARSE(app, argc, argv);
    // Back to seconds: 30 days become 2592000.
    settings.refreshIdleSeconds = refreshIdleDays * 86400;
    settings.incrementIdSeconds = incrementIdDays * 86400;
    // Built only now because it depends on --data-dir: "data" gives
    // "sqlite:data/quillfern-server.db".
    if (dbOption->count() == 0) settings.database = "sqlite:" + settings.dataDir + "/quillfern-server.db";
    // There is no option for the secret, so it does not appear among the arguments of the process.
    if (const char* secret = std::getenv("QUILLFERN_SIGNING_SECRET")) settings.signingSecret = secret;

    // A subcommand converts to true when it was parsed, so this is the case without any command.
    if (!*config && !*analytics && !*push) {
        // Rounds to the nearest millisecond, so 2.5 becomes 2500, and a product that floating
        // point leaves just under a whole number does not lose a millisecond.
        auto milliseconds = [](double seconds) { return std::chrono::milliseconds(std::llround(seconds * 1000)); };
        http.idleTimeout = milliseconds(idleTimeout);
        http.headerTimeout = milliseconds(headerTimeout);
        return Serve(settings, listen, tlsCert, tlsKey, publicUrl->count() > 0, http);
    }
    // From here on a command was given. The listening, TLS and time-out options are accepted
    // beside it but play no part.
    auto db = OpenDatabase(settings);
    if (!db) return 1;
    try {
        if (*configSet) {
            std::string error;
            // A refusal comes back as false with its reason in error, whereas a database failure
            // is thrown as SqlError and handled below; hence the exit codes 2 and 1.
            if (!qf::server::ConfigApi::Set(*db, key, value, &error)) {
                std::cerr << error << "\n";
                return 2;
            }
        } else if (*configList) {
            for (const auto& [k, v] : qf::server::ConfigApi::List(*db)) std::cout << k << "=" << v << "\n";
        } else if (*analyticsReport) {
            std::cout << qf::server::AnalyticsApi::Report(*db);
        } else if (*pushSend) {
            std::string error;
            auto queued = qf::server::PushApi::Send(*db, std::time(nullptr), from, title, body, token, &error);
            // Tests whether there is a result, not its value: a count of zero would still be
            // printed as queued.
            if (!queued) {
                std::cerr << error << "\n";
                return 2;
            }
            std::cout << "queued " << *queued << " message(s)\n";
        }
    } catch (const qf::server::SqlError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
