// Connection load on a quillfern-server process over loopback: a crowd of idle kept-alive connections,
// a slowloris attack, and a two-minute mixed load, each with the latency of a fresh request and the
// server's resident memory. Argument 0 runs on SQLite, 1 on PostgreSQL (QF_TEST_POSTGRES_URL).
// QF_BINARY_DIR=<build dir> measures the server of another build; QF_BENCH_MIXED_SECONDS shortens the mixed load.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "bench/server/ConnectionSwarm.h"
#include "bench/server/ServerChild.h"
#include "server/HttpTestClient.h"
#include "server/TestDatabase.h"

namespace qf::server::bench {
namespace {

using test::HttpTestClient;
using test::Storage;
using test::TestDatabase;
using Clock = std::chrono::steady_clock;

constexpr int kIdleConnections = 10000;
constexpr int kSlowlorisConnections = 1000;
// Connections per client address: below the server's default cap of one address.
constexpr int kPerSource = 200;
constexpr int kFreshSamples = 200;
// A request that fails is also booked with this time, so it is the ceiling of failed samples in
// the latency figures.
constexpr int kFreshTimeoutMs = 5000;
// Sampling of fresh requests stops here even when they time out one after another.
constexpr auto kSamplingCap = std::chrono::seconds(30);
constexpr int kMixedWriters = 32;
constexpr int kMixedIdle = 2000;
constexpr int kMixedPushDevices = 500;

// The order of the members matters: they are destroyed in reverse, so the server process is killed
// before the database it works on goes away.
struct Target {
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ServerChild> server;
};

// Every connection is a descriptor on both ends: the whole allowance, inherited by the server too.
void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Fills target and answers true, or marks the run as skipped and answers false; the caller must
// then return without entering its loop.
bool Start(benchmark::State& state, Target* target) {
    // This has to come before the server is started, because a child process takes over the limits
    // in force at the fork.
    RaiseFileLimit();
    std::string skip;
    target->db = TestDatabase::Create(state.range(0) == 0 ? Storage::Sqlite : Storage::Postgres, &skip);
    if (!target->db) {
        state.SkipWithError(skip.c_str());
        return false;
    }
    // 1073741824, which still fits an int, so that the limits passed below do not turn the load
    // away.
    std::string unlimited = std::to_string(1 << 30);
    target->server = std::make_unique<ServerChild>(std::vector<std::string>{
        "--db", target->db->Url(), "--data-dir", target->db->Dir(), "--pool", "32", "--rate-limit-uid", unlimited,
        "--rate-limit-address", unlimited, "--tree-daily-limit", unlimited});
    // The constructor has already waited for the server to announce its port; 0 means that no such
    // line came.
    if (target->server->Port() <= 0) {
        state.SkipWithError("the server did not start");
        return false;
    }
    return true;
}

struct Latency {
    double p50 = 0, p99 = 0, max = 0;
    int failed = 0;
};

// Fresh requests one after another: up to samples of them, within the sampling cap.
Latency FreshLatency(int port, int samples) {
    // samples must be at least 1, because the percentiles and the maximum need a value. The clock
    // is looked at only between requests: if each one times out after 5 seconds, about six fit
    // into the 30-second cap.
    std::vector<double> ms;
    Latency latency;
    auto start = Clock::now();
    for (int i = 0; i < samples && Clock::now() - start < kSamplingCap; ++i) {
        double t = FreshRequestMs(port, kFreshTimeoutMs);
        // A failure stays among the samples as 5000 ms. Left out, it would make an overloaded
        // server look faster.
        if (t < 0) {
            ++latency.failed;
            t = kFreshTimeoutMs;
        }
        ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    // Picks from the sorted samples by position: of 200, p50 is index 100 and p99 index 198, the
    // second slowest. With 100 samples or fewer p99 is the slowest one. The min keeps p = 1 inside
    // the vector.
    auto at = [&](double p) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
    };
    latency.p50 = at(0.5);
    latency.p99 = at(0.99);
    latency.max = ms.back();
    return latency;
}

void Report(benchmark::State& state, const std::string& prefix, const Latency& latency) {
    state.counters[prefix + "_p50_ms"] = latency.p50;
    state.counters[prefix + "_p99_ms"] = latency.p99;
    state.counters[prefix + "_max_ms"] = latency.max;
    state.counters[prefix + "_failed"] = latency.failed;
}

void BM_IdleConnections(benchmark::State& state) {
    Target target;
    if (!Start(state, &target)) return;
    int port = target.server->Port();
    for (auto _ : state) {
        Latency before = FreshLatency(port, kFreshSamples);
        double rssBefore = target.server->RssMiB();
        // Taken before the swarm is built, since its constructor opens the sockets one after
        // another and that belongs to the settling time.
        auto start = Clock::now();
        ConnectionSwarm idle(port, ConnectionSwarm::Kind::Idle, kIdleConnections, kPerSource);
        idle.Settle(60);
        state.counters["answered_within_60s"] = idle.Ready();
        state.counters["settle_seconds"] = std::chrono::duration<double>(Clock::now() - start).count();
        Latency during = FreshLatency(port, kFreshSamples);
        // Read again after the fresh requests: idle connections are not reopened, so this falls
        // below the first figure when some were closed in between.
        state.counters["connections_held"] = idle.Ready();
        state.counters["rss_idle_server_mb"] = rssBefore;
        // The memory must be read while the swarm is in scope, because its destructor closes the
        // connections.
        state.counters["rss_mb"] = target.server->RssMiB();
        Report(state, "alone", before);
        Report(state, "fresh", during);
    }
}

void BM_Slowloris(benchmark::State& state) {
    Target target;
    if (!Start(state, &target)) return;
    int port = target.server->Port();
    for (auto _ : state) {
        Latency before = FreshLatency(port, kFreshSamples);
        ConnectionSwarm slow(port, ConnectionSwarm::Kind::Slowloris, kSlowlorisConnections, kPerSource);
        slow.Settle(30);
        // Gives the connections time for a few more header lines, which go out once a second.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.counters["slowloris_open"] = slow.Ready();
        // Samples over a window longer than the header time-out, so that closes and reconnects fall in it.
        Latency during;
        // Each window holds up to 50 requests and runs to its end once begun, so the last one may
        // pass the 15 seconds.
        std::vector<Latency> windows;
        auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(15)) windows.push_back(FreshLatency(port, 50));
        for (const auto& w : windows) {
            // The worst window counts, not the average, while failures add up. As a window has at
            // most 50 samples, its p99 is its slowest request.
            during.p50 = std::max(during.p50, w.p50);
            during.p99 = std::max(during.p99, w.p99);
            during.max = std::max(during.max, w.max);
            during.failed += w.failed;
        }
        state.counters["slowloris_closed_by_server"] = static_cast<double>(slow.ClosedByServer());
        // Compares the worst window with the p99 of the 200 requests made before the attack; it
        // can be negative when those were slower.
        state.counters["delay_p99_ms"] = during.p99 - before.p99;
        state.counters["rss_mb"] = target.server->RssMiB();
        Report(state, "alone", before);
        Report(state, "fresh", during);
    }
}

// Players writing, reading the world total and the leaderboard, with idle connections and
// devices waiting for push messages around them; the server's memory is sampled every second.
void BM_MixedLoad(benchmark::State& state) {
    Target target;
    if (!Start(state, &target)) return;
    int port = target.server->Port();
    const char* seconds = std::getenv("QF_BENCH_MIXED_SECONDS");
    auto duration = std::chrono::seconds(seconds ? std::atoi(seconds) : 120);

    std::vector<std::unique_ptr<HttpTestClient>> writers;
    std::vector<std::string> uids;
    for (int i = 0; i < kMixedWriters; ++i) {
        writers.push_back(std::make_unique<HttpTestClient>(port));
        uids.push_back(writers.back()->SignIn());
        // Creates the whole record first; the load below then writes only its totaltrees.
        writers.back()->Send("PUT", "/v1/db/users/" + uids.back(),
                             {{"value", {{"name", "w"}, {"totaltrees", 0}, {"Boost", 0}}}});
    }
    // Entry i is the full request text that push connection i sends, so there must be as many
    // entries as push connections. The sign-in happens here because the swarm sends only
    // ready-made text.
    std::vector<std::string> polls;
    for (int i = 0; i < kMixedPushDevices; ++i) {
        HttpTestClient device(port);
        device.SignIn();
        std::string token = "bench-device-" + std::to_string(i);
        device.Send("POST", "/v1/push/register", {{"token", token}});
        polls.push_back("GET /v1/push/messages?token=" + token +
                        "&wait=25 HTTP/1.1\r\nHost: bench\r\nAuthorization: Bearer " + device.token + "\r\n\r\n");
    }

    for (auto _ : state) {
        double rssStart = target.server->RssMiB();
        ConnectionSwarm idle(port, ConnectionSwarm::Kind::Idle, kMixedIdle, kPerSource);
        ConnectionSwarm push(port, ConnectionSwarm::Kind::PushPoll, kMixedPushDevices, kPerSource, polls);
        std::atomic<bool> stop{false};
        // Atomic because the writer threads share them; each request raises exactly one of the
        // two.
        std::atomic<long> ok{0}, failed{0};
        // A plain double is enough: only the sampler writes it, and it is read after
        // sampler.join().
        double rssMax = 0;
        std::thread sampler([&] {
            while (!stop) {
                rssMax = std::max(rssMax, target.server->RssMiB());
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        });
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int w = 0; w < kMixedWriters; ++w) {
            // w is captured by value because the loop goes on changing it. Each thread uses only
            // its own client and uid, so they need no lock.
            threads.emplace_back([&, w] {
                HttpTestClient& client = *writers[w];
                for (int i = 0; Clock::now() - start < duration; ++i) {
                    int status = 0;
                    // Of eight requests three are reads (1, 3 and 5) and five are writes (0, 2, 4,
                    // 6 and 7). The written value follows i % 40: request 6 writes 1.5, request 39
                    // writes 9.75, and request 40 starts again at 0.
                    switch (i % 8) {
                        case 1: status = client.SendRaw("GET", "/v1/db/Trees/treecount", ""); break;
                        case 3:
                            status = client.SendRaw("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=5", "");
                            break;
                        case 5:
                            status = client.SendRaw(
                                "GET",
                                "/v1/db/users?orderBy=totaltrees&startAtValue=1&startAtKey=" + uids[w] + "&count=1",
                                "");
                            break;
                        default:
                            status = client.SendRaw("PUT", "/v1/db/users/" + uids[w] + "/totaltrees",
                                                    "{\"value\": " + std::to_string(0.25 * (i % 40)) + "}");
                    }
                    (status == 200 ? ok : failed)++;
                }
            });
        }
        for (auto& t : threads) t.join();
        // Taken before the sampler is joined, which may sleep for up to another second and would
        // lower the rate.
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        stop = true;
        sampler.join();
        state.counters["requests_per_second"] = static_cast<double>(ok) / elapsed;
        state.counters["failed"] = static_cast<double>(failed);
        state.counters["idle_held"] = idle.Ready();
        state.counters["push_answers"] = static_cast<double>(push.Answers());
        state.counters["rss_start_mb"] = rssStart;
        state.counters["rss_max_mb"] = rssMax;
        // The writers are done here, but both swarms are still connected.
        state.counters["rss_end_mb"] = target.server->RssMiB();
    }
}

// One iteration, since the body does its own sampling and a further round would overwrite the
// counters. Real time is used because the work happens in another process and in other threads.
BENCHMARK(BM_IdleConnections)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slowloris)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedLoad)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qf::server::bench
