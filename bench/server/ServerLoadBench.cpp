// Load benchmark of quillfern-server on loopback: 64 concurrent players writing their tree counts,
// 64 players contending on the world total, and leaderboard latency with a million players.
// Each benchmark runs once with a bounded number of requests and a time cap; its figures are counters.
// Argument 0 runs on SQLite, 1 on PostgreSQL (QF_TEST_POSTGRES_URL, e.g. from scripts/pg-cluster).
// To measure other shapes: QF_BENCH_CLIENTS (players at once, 64), QF_BENCH_POOL (PostgreSQL connections, one
// per player), QF_BENCH_WORKERS (worker threads, players + 16), QF_BENCH_IO_THREADS (socket threads, the
// server's default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "server/HttpTestClient.h"
#include "server/TestDatabase.h"
#include "server/core/Crypto.h"
#include "server/core/HttpServer.h"
#include "server/core/Service.h"
#include "server/storage/RankIndex.h"
#include "server/storage/TreeStore.h"

namespace qf::server::bench {
namespace {

using test::HttpTestClient;
using test::Storage;
using test::TestDatabase;
using Clock = std::chrono::steady_clock;

int Knob(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

const int kClients = Knob("QF_BENCH_CLIENTS", 64);
constexpr int kRequestsPerClient = 2000;
constexpr auto kTimeCap = std::chrono::seconds(10);
constexpr int kRankedPlayers = 1000000;
constexpr int kLatencySamples = 2000;

// A server on a fresh database, listening on a free loopback port in this process.
class Rig {
public:
    static std::unique_ptr<Rig> Start(Storage storage, std::string* skip) {
        auto rig = std::unique_ptr<Rig>(new Rig());
        rig->db = TestDatabase::Create(storage, skip);
        if (!rig->db) return nullptr;
        ServiceSettings settings;
        settings.database = rig->db->Url();
        settings.dataDir = rig->db->Dir();
        settings.poolSize = Knob("QF_BENCH_POOL", kClients);
        settings.requestsPerMinutePerUid = 1 << 30;
        settings.requestsPerMinutePerAddress = 1 << 30;
        settings.treeDailyLimit = 1 << 30;
        // The players here add to the world total far faster than a game grows trees.
        settings.treeGrowthBurst = 1e12;
        settings.treeGrowthPerHour = 1e12;
        std::string error;
        rig->service = Service::Open(settings, &error);
        if (!rig->service) {
            *skip = error;
            return nullptr;
        }
        HttpSettings http;
        http.workers = Knob("QF_BENCH_WORKERS", kClients + 16);
        http.ioThreads = Knob("QF_BENCH_IO_THREADS", http.ioThreads);
        rig->http = std::make_unique<HttpServer>(http);
        rig->port = rig->http->Bind("127.0.0.1", 0);
        rig->thread = std::thread([r = rig.get()] { r->http->Run(*r->service); });
        while (!rig->http->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return rig;
    }

    ~Rig() {
        if (!http) return;
        http->Stop();
        thread.join();
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<Service> service;
    std::unique_ptr<HttpServer> http;
    std::thread thread;
    int port = -1;

private:
    Rig() = default;
};

std::vector<std::unique_ptr<HttpTestClient>> SignedInClients(int port, std::vector<std::string>* uids) {
    std::vector<std::unique_ptr<HttpTestClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<HttpTestClient>(port));
        uids->push_back(clients.back()->SignIn());
    }
    return clients;
}

// Runs send(client index, request number) from every client at once, bounded by count and time, and
// reports the requests acknowledged per second as rateName; answers how many were acknowledged.
int64_t RunLoad(benchmark::State& state, const char* rateName, const std::function<bool(int, int)>& send) {
    std::atomic<int64_t> ok{0}, bad{0};
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            for (int i = 0; i < kRequestsPerClient && Clock::now() - start < kTimeCap; ++i) {
                (send(c, i) ? ok : bad)++;
            }
        });
    }
    for (auto& t : threads) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters[rateName] = static_cast<double>(ok) / seconds;
    state.counters["acknowledged"] = static_cast<double>(ok);
    state.counters["failed"] = static_cast<double>(bad);
    return ok;
}

// A tree count as players have them: many at the same few values, a long tail above.
double PlayerTrees(std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    double u = unit(random);
    if (u < 0.3) return 0.0;
    if (u < 0.5) return 0.15 * static_cast<double>(1 + random() % 4);
    float trees = static_cast<float>(std::exp(std::normal_distribution<double>(0.5, 1.5)(random)));
    return static_cast<double>(std::round(trees * 100.0f) / 100.0f);
}

bool Prepare(benchmark::State& state, std::unique_ptr<Rig>* rig) {
    std::string skip;
    *rig = Rig::Start(state.range(0) == 0 ? Storage::Sqlite : Storage::Postgres, &skip);
    if (!*rig) {
        state.SkipWithError(skip.c_str());
        return false;
    }
    return true;
}

void BM_TreeCountWrites(benchmark::State& state) {
    std::unique_ptr<Rig> rig;
    if (!Prepare(state, &rig)) return;
    std::vector<std::string> uids;
    auto clients = SignedInClients(rig->port, &uids);
    for (auto _ : state) {
        RunLoad(state, "writes_per_second", [&](int c, int i) {
            std::string body = "{\"value\": " + std::to_string(0.25 * (i % 40)) + "}";
            return clients[c]->SendRaw("PUT", "/v1/db/users/" + uids[c] + "/totaltrees", body) == 200;
        });
    }
    bool consistent = false;
    rig->service->Database().Run([&](SqlTransaction& tx) {
        consistent = RankIndex::IsConsistent(tx);
        return false;
    });
    if (!consistent) state.SkipWithError("the rank counts disagree with the rows");
}

// withIds: each addition carries an id, as the game's queued ones do, so the server also records it.
void WorldTotalIncrements(benchmark::State& state, bool withIds) {
    std::unique_ptr<Rig> rig;
    if (!Prepare(state, &rig)) return;
    std::vector<std::string> uids;
    auto clients = SignedInClients(rig->port, &uids);
    // A player adds to the world total only what its own totaltrees has grown.
    for (int c = 0; c < kClients; ++c) {
        clients[c]->SendRaw("PUT", "/v1/db/users/" + uids[c], R"({"value": {"name": "p", "totaltrees": 1e9, "Boost": 0}})");
    }
    for (auto _ : state) {
        int64_t ok = RunLoad(state, "transactions_per_second", [&](int c, int i) {
            std::string body = withIds ? "{\"by\": 1, \"id\": \"c" + std::to_string(c) + "-" + std::to_string(i) + "\"}"
                                       : std::string("{\"by\": 1}");
            return clients[c]->SendRaw("POST", "/v1/db/Trees/treecount:increment", body) == 200;
        });
        std::string body;
        clients[0]->SendRaw("GET", "/v1/db/Trees/treecount", "", &body);
        if (nlohmann::json::parse(body)["value"] != ok) state.SkipWithError("the world total lost increments");
    }
}

void BM_WorldTotalIncrements(benchmark::State& state) { WorldTotalIncrements(state, false); }
void BM_WorldTotalIncrementsWithIds(benchmark::State& state) { WorldTotalIncrements(state, true); }

double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())))];
}

void BM_LeaderboardLatency(benchmark::State& state) {
    std::unique_ptr<Rig> rig;
    if (!Prepare(state, &rig)) return;
    std::mt19937_64 random(11);
    std::vector<RankIndex::Entry> players;
    players.reserve(kRankedPlayers);
    for (int i = 0; i < kRankedPlayers; ++i) players.push_back({Crypto::RandomKey(28), PlayerTrees(random)});
    auto loadStart = Clock::now();
    // One transaction through the storage layer: the records and the rank structure together.
    rig->service->Database().Run([&](SqlTransaction& tx) {
        std::vector<std::pair<std::string, nlohmann::json>> leaves;
        leaves.reserve(2 * players.size());
        for (const auto& p : players) {
            leaves.emplace_back("users/" + p.uid + "/name", "player_" + p.uid.substr(0, 8));
            leaves.emplace_back("users/" + p.uid + "/totaltrees", p.score);
        }
        TreeStore::InsertLeaves(tx, leaves);
        RankIndex::BulkLoad(tx, players);
        return true;
    });
    state.counters["load_seconds"] = std::chrono::duration<double>(Clock::now() - loadStart).count();
    // A database of a million players has long been vacuumed; measure that state, not the minute after.
    rig->service->Database().Maintain();

    HttpTestClient client(rig->port);
    client.SignIn();
    for (auto _ : state) {
        std::vector<double> top, rank;
        for (int i = 0; i < kLatencySamples; ++i) {
            auto t0 = Clock::now();
            client.SendRaw("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=5", "");
            top.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());

            const auto& p = players[random() % players.size()];
            char target[256];
            std::snprintf(target, sizeof target, "/v1/db/users?orderBy=totaltrees&startAtValue=%.17g&startAtKey=%s&count=1",
                          p.score, p.uid.c_str());
            t0 = Clock::now();
            client.SendRaw("GET", target, "");
            rank.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        state.counters["top5_median_ms"] = Percentile(top, 0.5);
        state.counters["top5_p99_ms"] = Percentile(top, 0.99);
        state.counters["rank_median_ms"] = Percentile(rank, 0.5);
        state.counters["rank_p99_ms"] = Percentile(rank, 0.99);
    }
}

BENCHMARK(BM_TreeCountWrites)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTotalIncrements)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTotalIncrementsWithIds)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeaderboardLatency)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qf::server::bench
