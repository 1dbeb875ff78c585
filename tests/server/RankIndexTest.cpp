/*
 * Checks that the leaderboard queries on users, ordered by totaltrees, give the ranks that a plain
 * comparison of score and uid would give. Rank and Top ask through GET requests to the backend,
 * while Consistent looks at the index inside a database transaction. The randomized test keeps its
 * own map of uid to score beside the server's records and compares the two after a run of writes
 * and again after a reopen. The last test needs no backend and calls the bucket functions
 * directly.
 */
#include <random>

#include "server/TestBackend.h"
#include "server/storage/RankIndex.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

class RankIndexTest : public BackendTest {
protected:
    // Counts the records ahead of or level with the pair (trees, uid): a higher score, or the same
    // score with a uid that is not smaller. Asked with a player's own score and uid, the count
    // includes that player and so is its rank from 1. An answer without a count gives -1, which
    // matches no expected rank.
    int64_t Rank(const Player& as, double trees, const std::string& uid) {
        char value[64];
        // Seventeen significant digits bring a double back unchanged from text; fewer could turn
        // an exact tie into a near miss.
        std::snprintf(value, sizeof value, "%.17g", trees);
        Answer answer = backend->Call("GET",
                                      "/v1/db/users?orderBy=totaltrees&startAtValue=" + std::string(value) +
                                          "&startAtKey=" + uid + "&count=1",
                                      "", as.token);
        EXPECT_EQ(answer.status, 200) << answer.raw.body;
        return answer.json.value("count", -1);
    }

    // The children come lowest first, so the best player is the last element.
    json Top(const Player& as, int n) {
        return backend->Call("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=" + std::to_string(n), "", as.token)
            .json["children"];
    }

    bool Consistent() {
        // Starts false so that a transaction that never reaches the check reads as inconsistent.
        // The verdict leaves through this variable because the lambda's return value goes to Run.
        bool ok = false;
        backend->service->Database().Run([&](SqlTransaction& tx) {
            ok = RankIndex::IsConsistent(tx);
            return false;
        });
        return ok;
    }
};

TEST_P(RankIndexTest, EqualTreesRankTheLaterUidAhead) {
    Player a = backend->SignInWithRecord("a", 2.0);
    Player b = backend->SignInWithRecord("b", 2.0);
    Player top = backend->SignInWithRecord("top", 9.0);
    // The uids come from the server, so the test has to find out which of the two sorts first.
    const Player& early = a.uid < b.uid ? a : b;
    const Player& late = a.uid < b.uid ? b : a;
    // Late counts top (9 > 2) and itself, which makes 2; early also counts late, which ties and
    // has the larger uid, which makes 3.
    EXPECT_EQ(Rank(early, 2.0, late.uid), 2);
    EXPECT_EQ(Rank(early, 2.0, early.uid), 3);
    EXPECT_EQ(Rank(early, 9.0, top.uid), 1);
    json children = Top(early, 5);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]["key"], early.uid);
    EXPECT_EQ(children[1]["key"], late.uid);
    EXPECT_EQ(children[2]["key"], top.uid);
    EXPECT_EQ(children[2]["value"], (json{{"name", "top"}, {"totaltrees", 9.0}}));
}

TEST_P(RankIndexTest, PlayersWithoutTreesAreNeverCounted) {
    Player named = backend->SignIn();
    backend->Put("users/" + named.uid + "/name", "no trees yet", named);
    Player counted = backend->SignInWithRecord("c", 0.0);
    // Every uid sorts at or after the empty one, so this counts all records with a score of 0 or
    // more. Only the player with a totaltrees is among them.
    EXPECT_EQ(Rank(named, 0.0, ""), 1);
    EXPECT_EQ(Top(named, 5).size(), 1u);
    EXPECT_EQ(Top(named, 5)[0]["key"], counted.uid);
}

TEST_P(RankIndexTest, CountsMatchAFullScanThroughWritesRemovalsAndReopens) {
    // Few distinct scores, so ties are large, plus values far apart so several buckets are in play.
    const std::vector<double> scores = {0.0, 0.15, 0.15, 1.0, 2.35, 2.3500000000000001, 2.4, 64.0, 65.5, 1e6};
    // The fixed seed draws the same sequence of players, actions and scores on each run.
    std::mt19937 random(7);
    std::vector<Player> players;
    // The expected state: a uid is present exactly while its record has a totaltrees, so every
    // step below must change it together with the server.
    std::map<std::string, double> truth;
    for (int i = 0; i < 24; ++i) players.push_back(backend->SignIn());
    // Recounts each rank by scanning truth, 24 players times 5 scores for each call. A failed
    // ASSERT in here leaves only the lambda, not the test.
    auto check = [&](const char* when) {
        for (const auto& p : players) {
            for (double s : {0.0, 0.15, 2.35, 64.0, 1e6}) {
                int64_t expected = 0;
                for (const auto& [uid, score] : truth) expected += (score > s || (score == s && uid >= p.uid)) ? 1 : 0;
                ASSERT_EQ(Rank(p, s, p.uid), expected) << when << " score " << s;
            }
        }
        ASSERT_TRUE(Consistent()) << when;
    };
    for (int step = 0; step < 150; ++step) {
        const Player& p = players[random() % players.size()];
        std::string trees = "users/" + p.uid + "/totaltrees";
        switch (random() % 6) {
        case 0:  // the whole record goes
            ASSERT_EQ(backend->Call("DELETE", "/v1/db/users/" + p.uid, "", p.token).status, 200);
            truth.erase(p.uid);
            break;
        case 1:  // a write of the same value
            // Without this guard truth[p.uid] would insert a score of 0 for a player that has
            // none.
            if (truth.count(p.uid)) {
                ASSERT_EQ(backend->Put(trees, truth[p.uid], p).status, 200);
            }
            break;
        case 2: {  // the record written whole
            double s = scores[random() % scores.size()];
            ASSERT_EQ(backend->Put("users/" + p.uid, {{"name", "n"}, {"totaltrees", s}}, p).status, 200);
            truth[p.uid] = s;
            break;
        }
        // Draws 3, 4 and 5 land here, so about half the steps write the score alone.
        default: {
            double s = scores[random() % scores.size()];
            ASSERT_EQ(backend->Put(trees, s, p).status, 200);
            truth[p.uid] = s;
        }
        }
    }
    check("after the writes");
    // No record changes here, so truth still holds and the index must give the same counts from
    // the reopened storage.
    Reopen({});
    check("after a reopen");
}

TEST_P(RankIndexTest, QueriesRefuseWhatTheIndexDoesNotServe) {
    Player p = backend->SignIn();
    // Each query misses or breaks one part: the field to order by, the limit, the start value, or
    // the count.
    for (const char* query : {"orderBy=name&limitToLast=5", "orderBy=totaltrees", "orderBy=totaltrees&limitToLast=0",
                              "orderBy=totaltrees&limitToLast=101", "orderBy=totaltrees&startAtValue=abc&count=1",
                              "orderBy=totaltrees&startAtKey=x&count=1", "orderBy=totaltrees&startAtValue=1&count=2"}) {
        EXPECT_EQ(backend->Call("GET", std::string("/v1/db/users?") + query, "", p.token).status, 400) << query;
    }
    // The query is well formed here; only the path, a single record instead of the users list, is
    // refused.
    EXPECT_EQ(backend->Call("GET", "/v1/db/users/x?orderBy=totaltrees&limitToLast=5", "", p.token).status, 400);
}

TEST(RankBuckets, BucketsFollowTheOrderOfScores) {
    const std::vector<double> scores = {0.0, 1e-300, 0.01, 0.15, 1.0, 1.01, 1.02, 2.35, 100.0, 1e6, 1e15};
    for (size_t i = 1; i < scores.size(); ++i) {
        // Neighbours may share a bucket, as close scores do, so the order is not strict. BucketEnd
        // is an exclusive bound: it must lie above each score in its bucket.
        EXPECT_LE(RankIndex::BucketOf(scores[i - 1]), RankIndex::BucketOf(scores[i])) << scores[i];
        EXPECT_GT(RankIndex::BucketEnd(RankIndex::BucketOf(scores[i])), scores[i]);
    }
    // The two zeros compare equal though their sign bits differ; separate buckets would split a
    // tie.
    EXPECT_EQ(RankIndex::BucketOf(-0.0), RankIndex::BucketOf(0.0));
}

QF_STORAGE_SUITE(RankIndexTest);

}  // namespace
}  // namespace qf::server::test
