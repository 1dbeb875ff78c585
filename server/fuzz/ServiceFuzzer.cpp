// Fuzz target over the whole request path of quillfern-server: routing, keys, JSON bodies, access
// rules and both storages' SQL, driven through Service::Handle in-process. Each input is a short
// session (see FuzzSession.h) run on SQLite and, when QF_TEST_POSTGRES_URL names a cluster, on
// PostgreSQL too; the two must answer every request with the same status and numbers. Beyond what the
// sanitizers catch it stops on answers the protocol never gives and on books that no longer balance.
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/fuzz/FuzzBackend.h"

namespace {

using qf::server::fuzz::FuzzBackend;
using qf::server::fuzz::FuzzMemory;
using qf::server::fuzz::FuzzSession;

std::unique_ptr<FuzzBackend> sqlite;
std::unique_ptr<FuzzBackend> postgres;

void CloseBackends() {
    postgres.reset();
    sqlite.reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A 500 stops the run with its own message; the log would only repeat it for every refusal.
    spdlog::set_level(spdlog::level::critical);
    std::string why;
    sqlite = FuzzBackend::Open(qf::server::test::Storage::Sqlite, &why);
    if (!sqlite) {
        std::fprintf(stderr, "cannot open the SQLite backend: %s\n", why.c_str());
        std::exit(1);
    }
    postgres = FuzzBackend::Open(qf::server::test::Storage::Postgres, &why);
    std::fprintf(stderr, postgres ? "fuzzing on SQLite and PostgreSQL\n" : "fuzzing on SQLite only: %s\n", why.c_str());
    std::atexit(CloseBackends);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto steps = FuzzSession::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (steps.empty()) return -1;
    std::vector<std::string> answers;
    FuzzMemory memory;
    sqlite->Reset();
    for (const auto& step : steps) answers.push_back(sqlite->Run(step, memory));
    sqlite->CheckBooks();
    if (!postgres) return 0;
    FuzzMemory other;
    postgres->Reset();
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string answer = postgres->Run(steps[i], other);
        if (answer != answers[i]) {
            std::fprintf(stderr, "\n==fuzz== step %zu (%s %s) answered \"%s\" on SQLite but \"%s\" on PostgreSQL\n", i,
                         steps[i].method.c_str(), steps[i].target.c_str(), answers[i].c_str(), answer.c_str());
            std::abort();
        }
    }
    postgres->CheckBooks();
    return 0;
}
