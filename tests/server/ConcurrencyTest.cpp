/*
 * Sends competing writes from many threads, through one service or two services on the same
 * database, and checks that none is lost or counted twice. Referrals use tagged writes with
 * retries, while the world total uses increments with and without an id. The threads are joined
 * before the stored totals are read, so the final numbers do not depend on timing.
 */
#include <atomic>
#include <thread>

#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

class ConcurrencyTest : public BackendTest {};

// The client side of an optimistic transaction: read, compute, write with the tag, retry on conflict.
int RaiseWithRetries(TestBackend& backend, const std::string& path, const Player& as) {
    Answer read = backend.Get(path, as);
    // Each lost race costs one try. When 25 tries have all met a conflict the function gives up
    // and returns 409, so a caller cannot mistake it for success.
    for (int attempt = 0; attempt < 25; ++attempt) {
        json next = read.json["value"].get<int>() + 1;
        Answer write = backend.Put(path, next, as, {{"if-match", read.json["etag"]}});
        if (write.status != 409) return write.status;
        // A 409 answer carries the node's current value and tag, so the next try builds on it
        // without another read.
        read = write;
    }
    return 409;
}

TEST_P(ConcurrencyTest, ConcurrentReferralsAreEachCountedOnce) {
    Player owner = backend->SignInWithRecord("Owner", 1.0);
    constexpr int kReferees = 24;
    std::vector<Player> referees;
    for (int i = 0; i < kReferees; ++i) referees.push_back(backend->SignIn());
    // Atomic because the referee threads add to it at the same time.
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    std::string boost = "users/" + owner.uid + "/Boost";
    for (const auto& referee : referees) {
        threads.emplace_back([&, referee] {
            // Each referee tries twice; only the first may count.
            for (int i = 0; i < 2; ++i) accepted += RaiseWithRetries(*backend, boost, referee) == 200;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted, kReferees);
    // Of 48 attempts 24 may succeed, and the count of 200s, Boost and the entries under Shared ID
    // must agree. The threads write nothing but Boost, so those entries come from the server.
    EXPECT_EQ(backend->Value(boost, owner), kReferees);
    EXPECT_EQ(backend->Value("users/" + owner.uid + "/Shared%20ID", owner).size(), static_cast<size_t>(kReferees));
}

TEST_P(ConcurrencyTest, TwoServicesOnOneDatabaseShareTheWorldTotalAndTheTokens) {
    auto second = backend->OpenAnother();
    constexpr int kThreads = 8, kAdds = 50;
    // The record holds 8 * 50 = 400 trees because a player's additions to the world total may not
    // go beyond its own count.
    Player p = backend->SignInWithRecord("p", kThreads * kAdds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, as the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            // Odd threads use the second service and even ones the first, four each, with a token
            // that came from the first.
            Service& service = t % 2 ? *second : *backend->service;
            for (int i = 0; i < kAdds; ++i) {
                Request request{"POST", "/v1/db/Trees/treecount:increment", {{"authorization", "Bearer " + p.token}},
                                R"({"by": 1})", "127.0.0.1"};
                EXPECT_EQ(service.Handle(request).status, 200);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(backend->Value("Trees/treecount", p), kThreads * kAdds);
}

// A device that resends an addition whose answer it lost may race its own first attempt, even through
// two server processes: the id still counts once and every copy gets the first answer.
TEST_P(ConcurrencyTest, CopiesOfOneIncrementSentAtOnceCountOnce) {
    auto second = backend->OpenAnother();
    constexpr int kThreads = 8, kRounds = 10;
    Player p = backend->SignInWithRecord("p", 100.0);
    for (int round = 0; round < kRounds; ++round) {
        // Sized before the threads start, so each writes its own element and no lock is needed.
        std::vector<Response> answers(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                Service& service = t % 2 ? *second : *backend->service;
                // The eight copies in a round share one id, such as copy-0, and the next round has
                // a new one.
                std::string body = R"({"by": 3, "id": "copy-)" + std::to_string(round) + R"("})";
                answers[t] = service.Handle({"POST", "/v1/db/Trees/treecount:increment",
                                             {{"authorization", "Bearer " + p.token}}, body, "127.0.0.1"});
            });
        }
        for (auto& t : threads) t.join();
        for (const auto& answer : answers) {
            EXPECT_EQ(answer.status, 200) << answer.body;
            // In round 2 each of the eight copies must read before 6 and after 9, whichever
            // arrived first. Parsing without exceptions makes a broken body fail the comparison
            // instead of ending the program from the test.
            EXPECT_EQ(json::parse(answer.body, nullptr, false),
                      (json{{"before", 3 * round}, {"after", 3 * round + 3}}))
                << "round " << round;
        }
    }
    // 10 rounds of 3 make 30; counting each copy would make 240.
    EXPECT_EQ(backend->Value("Trees/treecount", p), 3 * kRounds);
}

QF_STORAGE_SUITE(ConcurrencyTest);

}  // namespace
}  // namespace qf::server::test
