#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qf::server {

// Everything a Service needs to open: where it stores, what it signs with, and its limits.
struct ServiceSettings {
    // "sqlite:PATH" (WAL) or a "postgresql://..." URL.
    std::string database = "sqlite:quillfern-server.db";
    // Holds the file "signing-secret" (created on first start, owner-only) unless signingSecret is set.
    std::string dataDir = ".";
    // The signing secret itself (at least 32 characters), e.g. from an environment variable; never logged.
    std::string signingSecret;
    // Base address of links the server hands out: short links and the game's web page.
    std::string publicUrl = "http://127.0.0.1:8787";
    // PostgreSQL connections per server process.
    int poolSize = 32;

    int64_t idTokenSeconds = 3600;
    int64_t gameCodeSeconds = 300;
    // Requests per minute; normal play stays far below both.
    int64_t requestsPerMinutePerUid = 1200;
    int64_t requestsPerMinutePerAddress = 12000;
    // Bounds on changes of Trees/treecount, in whole trees (absolute values).
    int64_t treeIncrementLimit = 1000;
    int64_t treeDailyLimit = 5000;
    // Growth of a player's own totaltrees, in trees: a bucket of treeGrowthBurst that refills at
    // treeGrowthPerHour (server/PROTOCOL.md derives both from the tuning file).
    double treeGrowthPerHour = 6.0;
    double treeGrowthBurst = 50.0;
    // argon2id cost of game-account passwords; the defaults are libsodium's interactive limits.
    uint64_t passwordOpsLimit = 2;
    size_t passwordMemLimit = 64u << 20;
    // Password hashes running at once; 0 means as many as an eighth of the memory holds, at most one a core.
    int passwordSlots = 0;
    // How long a password sign-in waits for a free hash slot before it is turned away.
    int64_t passwordWaitMs = 2000;
    // Failed password sign-ins after which a name, or an address, is locked for signInLockSeconds; from
    // half of them on, each further attempt waits twice as long as the one before.
    int64_t nameFailuresBeforeLock = 10;
    int64_t addressFailuresBeforeLock = 100;
    int64_t signInLockSeconds = 900;
    // A refresh token unused this long expires.
    int64_t refreshIdleSeconds = 90 * 86400;
    // How long the id of an applied increment is remembered: a repeat within it is answered with the
    // first result and changes nothing. Longer than a device stays offline with writes waiting.
    int64_t incrementIdSeconds = 60 * 86400;
    // Analytics intake per UTC day, per account and per address.
    int64_t analyticsEventsPerUid = 5000;
    int64_t analyticsBytesPerUid = 4 << 20;
    int64_t analyticsEventsPerAddress = 50000;
    int64_t analyticsBytesPerAddress = 32 << 20;
    // Events older than this are rolled up into counts by day and event, then dropped; 0 keeps them.
    int64_t analyticsRetentionDays = 90;
    // Below this much free disk the health check says "degraded" and the analytics intake pauses.
    int64_t minFreeDiskBytes = 256 << 20;
    // How often housekeeping runs (roll-ups, expired rows, memory handed back); 0 only when asked.
    int64_t maintenanceSeconds = 60;

    // Unix seconds; empty means the system clock. Tests step it by hand.
    std::function<int64_t()> clock;
};

}  // namespace qf::server
