/*
 * Checks on which thread a coroutine continues after handing work to a WorkPool, and when a
 * ConnectionHub lets a socket thread answer by itself. The pool tests share AwaitWork(), which
 * runs one coroutine on a given strand and records thread ids and strand state; the two callers
 * differ in the executor under the strand. The hub test opens a real service on a temporary SQLite
 * database and walks through refusal, claim, release and a busy worker in that order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <future>
#include <thread>

#include "server/TestDatabase.h"
#include "server/core/Service.h"
#include "server/http/ConnectionHub.h"
#include "server/http/ResumableExecutor.h"
#include "server/http/WorkPool.h"

namespace qf::server::test {
namespace {

namespace asio = boost::asio;
using ThreadId = std::thread::id;

// Where a caller of WorkPool::Run went on after its work, and whether its strand was held there.
struct Resumption {
    ThreadId caller, worker, resumedOn;
    bool inStrand = false;
    bool heldOff = false;
};

// Runs one job through a pool from a coroutine on the strand. The test's own thread calls
// io.run(), so that thread is the caller, and the job reports the id of the worker that ran it.
template <class Strand>
Resumption AwaitWork(asio::io_context& io, Strand strand) {
    WorkPool pool(2, 8);
    Resumption seen;
    std::atomic<bool> otherRan{false};
    asio::co_spawn(
        strand,
        [&]() -> asio::awaitable<void> {
            seen.caller = std::this_thread::get_id();
            auto whereItRuns = [] { return std::this_thread::get_id(); };
            seen.worker = *co_await pool.Run(whereItRuns);
            seen.resumedOn = std::this_thread::get_id();
            seen.inStrand = strand.running_in_this_thread();
            // Something else for this strand, from another thread, while the caller goes on: it must wait.
            std::thread([&] { asio::post(strand, [&] { otherRan = true; }); }).join();
            // The join above guarantees that the handler is already posted. The pause gives it
            // time to run if the strand were free, so otherRan still being false means the strand
            // was held.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen.heldOff = !otherRan;
        },
        asio::detached);
    io.run();
    // The handler was delayed, not lost: it has run by the time the context is out of work.
    EXPECT_TRUE(otherRan);
    return seen;
}

TEST(WorkPool, AConnectionGoesOnWithTheWorkerThatAnsweredItAndKeepsItsStrand) {
    asio::io_context io;
    // The ResumableExecutor under the strand is what lets the coroutine continue on the worker;
    // the next test uses the plain context instead.
    Resumption seen = AwaitWork(io, asio::make_strand(ResumableExecutor(io.get_executor())));
    EXPECT_EQ(seen.resumedOn, seen.worker) << "no trip back to the socket thread";
    EXPECT_NE(seen.resumedOn, seen.caller);
    EXPECT_TRUE(seen.inStrand);
    EXPECT_TRUE(seen.heldOff) << "the strand let other work in while the connection went on";
}

TEST(WorkPool, AnyOtherCallerIsResumedOnItsOwnThreads) {
    asio::io_context io;
    Resumption seen = AwaitWork(io, asio::make_strand(io));
    // Only one thread runs this context, so being resumed on the context's own threads means the
    // very same thread.
    EXPECT_EQ(seen.resumedOn, seen.caller);
    EXPECT_NE(seen.resumedOn, seen.worker);
    EXPECT_TRUE(seen.inStrand);
    EXPECT_TRUE(seen.heldOff);
}

// A socket thread that answers a request itself waits for the database meanwhile: only one may, only while
// no worker is busy, and never the only socket thread.
TEST(ConnectionHub, ASocketThreadAnswersARequestItselfOnlyWhileTheWorkersAreIdleAndOneAtATime) {
    std::string skip;
    auto db = TestDatabase::Create(Storage::Sqlite, &skip);
    ASSERT_TRUE(db) << skip;
    ServiceSettings settings;
    settings.database = db->Url();
    settings.dataDir = db->Dir();
    std::string error;
    auto service = Service::Open(settings, &error);
    ASSERT_TRUE(service) << error;

    HttpSettings lone;
    lone.ioThreads = 1;
    EXPECT_FALSE(ConnectionHub(lone, *service).TryAnswerHere()) << "no other socket thread would serve meanwhile";

    HttpSettings two;
    two.ioThreads = 2;
    ConnectionHub hub(two, *service);
    ASSERT_TRUE(hub.TryAnswerHere());
    EXPECT_FALSE(hub.TryAnswerHere()) << "a second socket thread at once";
    // A successful TryAnswerHere() holds the single place until this call; without it the later
    // checks would fail for the wrong reason.
    hub.DoneAnsweringHere();

    asio::io_context io;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Set from inside the job, so the check below starts only once a worker is really occupied,
    // not merely when work was queued.
    std::atomic<bool> working{false};
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            auto holdTheWorker = [&] {
                working = true;
                released.wait();
                return 0;
            };
            co_await hub.pool.Run(holdTheWorker);
        },
        asio::detached);
    std::thread runner([&] { io.run(); });
    while (!working) std::this_thread::yield();
    EXPECT_FALSE(hub.TryAnswerHere()) << "while a worker is busy";
    release.set_value();
    // io.run() returns after the coroutine has finished, so the job is over before the last check.
    runner.join();
    EXPECT_TRUE(hub.TryAnswerHere()) << "once the workers are idle again";
    hub.DoneAnsweringHere();
}

}  // namespace
}  // namespace qf::server::test
