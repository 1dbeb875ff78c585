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
    // argon2id cost of game-account passwords; the defaults are libsodium's interactive limits.
    uint64_t passwordOpsLimit = 2;
    size_t passwordMemLimit = 64u << 20;

    // Unix seconds; empty means the system clock. Tests step it by hand.
    std::function<int64_t()> clock;
};

}  // namespace qf::server
