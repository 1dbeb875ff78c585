#include <atomic>
#include <thread>

#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// Referrals under attack: a sharer clearing its referees to be credited again, many referees crediting
// at once, and strangers growing a record past what its owner can write back.
class ReferralAbuseTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!backend) return;
        sharer = backend->SignInWithRecord("Sharer", 1.0);
        boost = "users/" + sharer.uid + "/Boost";
        shared = "users/" + sharer.uid + "/Shared%20ID";
    }

    // The game's credit of today: read the Boost with its tag, write it one higher with if-match.
    int CreditByTransaction(const Player& referee) {
        Answer read = backend->Get(boost, referee);
        return backend->Put(boost, read.json["value"].get<int>() + 1, referee, {{"if-match", read.json["etag"]}}).status;
    }
    // The credit in one request.
    int Credit(const Player& referee) {
        return backend->Call("POST", "/v1/db/" + boost + ":increment", json{{"by", 1}}, referee.token).status;
    }

    Player sharer;
    std::string boost, shared;
};

TEST_P(ReferralAbuseTest, ASharerClearingItsRefereesGetsNoSecondCredit) {
    Player referee = backend->SignIn();
    ASSERT_EQ(CreditByTransaction(referee), 200);
    ASSERT_EQ(backend->Put(shared + "/" + referee.uid, "", referee).status, 200);
    // Every way the sharer has of clearing the entry.
    const std::vector<std::function<int()>> clears = {
        [&] { return backend->Call("DELETE", "/v1/db/" + shared + "/" + referee.uid, "", sharer.token).status; },
        [&] { return backend->Put(shared, nullptr, sharer).status; },
        [&] { return backend->Put("users/" + sharer.uid, {{"name", "Sharer"}, {"totaltrees", 1.0}, {"Boost", 1}}, sharer).status; },
        [&] {
            return backend->Call("PATCH", "/v1/db/users/" + sharer.uid, json{{"value", {{"Shared ID", nullptr}}}}, sharer.token)
                .status;
        },
    };
    for (size_t i = 0; i < clears.size(); ++i) {
        EXPECT_EQ(clears[i](), 200) << "clear " << i;
        EXPECT_EQ(CreditByTransaction(referee), 403) << "clear " << i;
        EXPECT_EQ(Credit(referee), 403) << "clear " << i;
        EXPECT_EQ(backend->Value(boost, sharer), 1) << "clear " << i;
        EXPECT_EQ(backend->Value(shared, sharer), (json{{referee.uid, ""}})) << "the server still lists the referee";
    }
}

TEST_P(ReferralAbuseTest, ManyRefereesCreditingAtOnceEachNeedOneRequest) {
    constexpr int kReferees = 50;
    std::vector<Player> referees;
    for (int i = 0; i < kReferees; ++i) referees.push_back(backend->SignIn());
    std::atomic<int> credited{0}, refused{0};
    std::vector<std::thread> threads;
    for (const auto& referee : referees) {
        threads.emplace_back([&, referee] {
            // The second attempt of each referee must be refused.
            for (int attempt = 0; attempt < 2; ++attempt) {
                int status = Credit(referee);
                (status == 200 ? credited : refused) += 1;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(credited, kReferees);
    EXPECT_EQ(refused, kReferees);
    EXPECT_EQ(backend->Value(boost, sharer), kReferees);
    EXPECT_EQ(backend->Value(shared, sharer).size(), static_cast<size_t>(kReferees));
    // A credit needs a sharer with a count, and is a raise by exactly one.
    Player stranger = backend->SignIn();
    EXPECT_EQ(backend->Call("POST", "/v1/db/" + boost + ":increment", json{{"by", 2}}, stranger.token).status, 403);
    EXPECT_EQ(backend->Call("POST", "/v1/db/users/" + stranger.uid + "/Boost:increment", json{{"by", 1}}, referees[0].token).status,
              403);
    EXPECT_EQ(backend->Call("POST", "/v1/db/" + boost + ":increment", json{{"by", 1}}, sharer.token).status, 403)
        << "nobody credits itself";
}

TEST_P(ReferralAbuseTest, StrangersCannotGrowTheRecordItsOwnerWritesBack) {
    // Enough entries of 28-character uids to pass the 64 KiB bound on a body.
    constexpr int kStrangers = 2100, kThreads = 8;
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kStrangers / kThreads; ++i) {
                Player stranger = backend->SignIn();
                written += backend->Put(shared + "/" + stranger.uid, "", stranger).status == 200;
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(written, kStrangers / kThreads * kThreads);
    Answer record = backend->Get("users/" + sharer.uid, sharer);
    EXPECT_LT(record.raw.body.size(), 1024u);
    EXPECT_EQ(backend->Call("PUT", "/v1/db/users/" + sharer.uid, json{{"value", record.json["value"]}}, sharer.token).status,
              200)
        << "the owner writes its record back";
    EXPECT_EQ(backend->Value(shared, sharer).size(), static_cast<size_t>(written));
}

QF_STORAGE_SUITE(ReferralAbuseTest);

}  // namespace
}  // namespace qf::server::test
