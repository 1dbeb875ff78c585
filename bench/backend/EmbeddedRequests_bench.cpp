// What an embedded backend request costs the frame that answers it: the server's core runs on
// SQLite inside Backend::Poll on the main thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/embedded/EmbeddedBackend.h"

namespace {

// A signed-in embedded backend in a temporary data directory, removed afterwards.
class SignedInBackend {
public:
    // Any failure here leaves uid empty, and that is the one sign of trouble RunRequests looks at.
    // A failed open returns early with backend null.
    SignedInBackend() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillfern-bench.XXXXXX").string();
        // mkdtemp replaces the six X's inside pattern itself, so pattern holds the real path
        // afterwards. On failure dir stays empty and the destructor has nothing to delete.
        dir = mkdtemp(pattern.data()) ? pattern : "";
        std::string error;
        backend = MakeEmbeddedBackend(dir, {}, &error);
        if (!backend) return;
        auto user = backend->Auth().SignInAnonymously();
        // The sign-in result is read only after a Poll, since requests are answered there.
        backend->Poll();
        if (user->ok()) uid = user->value().uid;
    }
    ~SignedInBackend() {
        // The backend must go before its folder, so that it no longer uses the database files when
        // they are deleted.
        backend.reset();
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }

    std::string dir;
    std::unique_ptr<Backend> backend;
    std::string uid;
};

// Runs request once per iteration and polls the frames it needs.
template <class Start>
void RunRequests(benchmark::State& state, Start start, int frames) {
    SignedInBackend device;
    // Covers a failed sign-in as well as a failed open.
    if (device.uid.empty()) {
        state.SkipWithError("the embedded backend did not open");
        return;
    }
    for (auto _ : state) {
        auto pending = start(device);
        // The result is looked at only after these polls, so frames must be enough for the request
        // to finish: 1 for a get, set or query, 2 for a transaction.
        for (int frame = 0; frame < frames; ++frame) device.backend->Poll();
        if (!pending->ok()) {
            state.SkipWithError(pending->error().c_str());
            return;
        }
    }
}

void BM_EmbeddedGet(benchmark::State& state) {
    RunRequests(state, [](SignedInBackend& d) { return d.backend->Database().Get("users/" + d.uid); }, 1);
}

void BM_EmbeddedSet(benchmark::State& state) {
    float trees = 0;
    // The sum grows with each iteration, 0.01, then about 0.02, so successive writes carry
    // different values.
    RunRequests(state, [&](SignedInBackend& d) { return d.backend->Database().Set("users/" + d.uid + "/totaltrees", trees += 0.01f); }, 1);
}

void BM_EmbeddedTransaction(benchmark::State& state) {
    auto addOne = [](const nlohmann::json& current) {
        // A value that is absent or not a number starts the count at 1; a stored 4 becomes 5.
        return std::optional<nlohmann::json>(current.is_number() ? current.get<double>() + 1 : 1.0);
    };
    RunRequests(state, [&](SignedInBackend& d) { return d.backend->Database().RunTransaction("users/" + d.uid + "/totaltrees", addOne); }, 2);
}

void BM_EmbeddedLeaderboardTopFive(benchmark::State& state) {
    RunRequests(state, [](SignedInBackend& d) { return d.backend->Database().QueryLimitToLast("users", "totaltrees", 5); }, 1);
}

}  // namespace

BENCHMARK(BM_EmbeddedGet);
BENCHMARK(BM_EmbeddedSet);
BENCHMARK(BM_EmbeddedTransaction);
BENCHMARK(BM_EmbeddedLeaderboardTopFive);
