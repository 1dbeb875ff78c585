/*
 * Exercises the server's rules for the shared tree total and for each player's own tree count,
 * through HTTP-style calls to a test backend. Players write their count under users/ and then add
 * whole trees to Trees/treecount; the tests compare the status of each call and the total that
 * results. Time is the backend's own clock, which tests move forward by hand, renewing tokens
 * after long jumps. The steps inside a test build on each other, since the server remembers
 * earlier additions and earlier growth.
 */
#include <atomic>
#include <cmath>
#include <thread>

#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// The world total and the players' own tree counts under attack: free accounts lowering or inflating
// the total, and a tree count set far beyond what play could have earned. The server runs with its own
// bound on how fast a tree count grows.
class WorldTotalRulesTest : public BackendTest {
protected:
    // Reopens the backend with the default growth burst, which the growth tests below count on. A
    // base set-up that leaves no backend ends here, before anything uses it.
    void SetUp() override {
        BackendTest::SetUp();
        if (!backend) return;
        Reopen([](ServiceSettings& s) { s.treeGrowthBurst = ServiceSettings().treeGrowthBurst; });
    }

    // Returns the whole answer rather than the status alone, as some tests read the refusal text
    // too.
    Answer Add(const Player& p, int64_t by) {
        return backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", by}}, p.token);
    }
    int SetTrees(const Player& p, double trees) { return backend->Put("users/" + p.uid + "/totaltrees", trees, p).status; }
    // The world total, 0 before anything was added.
    json Total(const Player& p) {
        json total = backend->Value("Trees/treecount", p);
        return total.is_null() ? json(0) : total;
    }
    std::string Page() { return backend->Call("GET", "/play").raw.body; }
    // A fresh ID token for p, as the game gets one after an hour.
    void Renew(Player& p) {
        // The answer carries a new refresh token as well as a new ID token, and both are stored so
        // that the same player can be renewed again.
        Answer renewed = backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", p.refreshToken}});
        ASSERT_EQ(renewed.status, 200) << renewed.raw.body;
        p.token = renewed.json["idToken"];
        p.refreshToken = renewed.json["refreshToken"];
    }
    // Children come in ascending order of totaltrees, so the player with the most trees is the
    // last entry, not the first.
    json Top(const Player& p) {
        return backend->Call("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=5", "", p.token).json["children"];
    }
};

TEST_P(WorldTotalRulesTest, FreshAccountsCanNeitherLowerNorInflateTheTotal) {
    Player a = backend->SignIn(), b = backend->SignIn();
    for (const Player* p : {&a, &b}) {
        // Several tries in a row, so a refusal that held only for the first request would show up.
        for (int i = 0; i < 5; ++i) {
            Answer lowered = Add(*p, -1000);
            EXPECT_EQ(lowered.status, 403) << lowered.raw.body;
        }
        EXPECT_EQ(Add(*p, 1000).status, 403) << "a player without trees has none to add";
        // Adding zero is refused as well, although it would not change the total.
        EXPECT_EQ(Add(*p, 0).status, 403);
    }
    EXPECT_EQ(Total(a), 0);
    EXPECT_NE(Page().find("<b>0</b> REAL Trees"), std::string::npos);
}

// One step of a player's session: a tree count to write (or none), then trees to add and the answer.
struct TreeStep {
    const char* what;
    // Without a value the step leaves the stored count alone and only tries another addition.
    std::optional<double> trees;
    int64_t add;
    int status;
    int64_t totalAfter;
};

TEST_P(WorldTotalRulesTest, EachPlayerAddsOnlyTheWholeTreesItsOwnCountGained) {
    Player p = backend->SignInWithRecord("Ann", 0.0);
    const std::vector<TreeStep> steps = {
        {"more than it holds", 2.35, 3, 403, 0},
        {"its whole trees", std::nullopt, 2, 200, 2},
        {"again without growth", std::nullopt, 1, 403, 2},
        {"a tree grown as a float sees it", static_cast<double>(3.05f), 1, 200, 3},
        {"a whole tree that reads as 5.9999995", 5.9999995, 2, 200, 5},
        {"a count lowered and raised again", 2.0, 1, 403, 5},
        {"growth beyond the earlier additions", 6.5, 1, 200, 6},
    };
    for (const auto& step : steps) {
        if (step.trees) {
            ASSERT_EQ(SetTrees(p, *step.trees), 200) << step.what;
        }
        Answer added = Add(p, step.add);
        EXPECT_EQ(added.status, step.status) << step.what << ": " << added.raw.body;
        EXPECT_EQ(Total(p), step.totalAfter) << step.what;
    }
    // The record removed and written again holds no trees that were not added already.
    ASSERT_EQ(backend->Call("DELETE", "/v1/db/users/" + p.uid, "", p.token).status, 200);
    // The count is back at 6.5, yet its six whole trees were added before the removal, so the next
    // addition must fail.
    ASSERT_EQ(SetTrees(p, 6.5), 200);
    EXPECT_EQ(Add(p, 1).status, 403);
    EXPECT_EQ(Total(p), 6);
}

TEST_P(WorldTotalRulesTest, ARefusedAdditionSaysHowManyWholeTreesAreLeft) {
    Player p = backend->SignInWithRecord("Ann", 7.4);
    // Of 7.4 trees seven are whole, so two remain after this. Asking for three is refused without
    // using up those two, and the last addition brings the total to 7.
    ASSERT_EQ(Add(p, 5).status, 200);
    Answer refused = Add(p, 3);
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.raw.body.find(": 2 now"), std::string::npos) << refused.raw.body;
    EXPECT_EQ(Add(p, 2).status, 200);
    EXPECT_EQ(Total(p), 7);
}

// A player racing its own additions from many connections still adds no more than its whole trees.
TEST_P(WorldTotalRulesTest, ConcurrentAdditionsOfOnePlayerStopAtItsWholeTrees) {
    // Eight threads with five additions each make 40 attempts for 20 trees, so half of them have
    // to be refused.
    constexpr int kTrees = 20, kThreads = 8, kAddsEach = 5;
    Player p = backend->SignInWithRecord("racer", kTrees);
    // Shared by the threads and checked after the join. A status other than 200 or 403 is counted
    // apart, so that a server error under load is not taken for an ordinary refusal.
    std::atomic<int> accepted{0}, unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kAddsEach; ++i) {
                int status = Add(p, 1).status;
                if (status == 200) ++accepted;
                if (status != 200 && status != 403) ++unexpected;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted, kTrees);
    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(Total(p), kTrees);
}

TEST_P(WorldTotalRulesTest, DeletingAnAccountTakesItsAdditionsBackOut) {
    Player a = backend->SignInWithRecord("a", 10.0), b = backend->SignInWithRecord("b", 4.0);
    ASSERT_EQ(Add(a, 10).status, 200);
    ASSERT_EQ(Add(b, 4).status, 200);
    ASSERT_EQ(Total(b), 14);
    ASSERT_EQ(backend->Call("DELETE", "/v1/auth/me", "", a.token).status, 200);
    // 14 less the ten trees of the deleted account. The total is read as b, because a's account no
    // longer exists.
    EXPECT_EQ(Total(b), 4);
    EXPECT_NE(Page().find("<b>4</b> REAL Trees"), std::string::npos);
    // Deleting the record alone keeps the account's additions, as the account may grow them again.
    ASSERT_EQ(backend->Call("DELETE", "/v1/db/users/" + b.uid, "", b.token).status, 200);
    EXPECT_EQ(Total(b), 4);
}

// Walks one player through the limit on growth, with a burst of 50 trees and one further tree per
// 600 seconds. A step beyond the burst gets 403, since waiting would not make it fit; a step that
// is merely too early gets 429 and the seconds to wait. A day would earn 86400 / 600 = 144 trees,
// but no more than the burst is saved up, so from 51 the player reaches 101 and not 152.
TEST_P(WorldTotalRulesTest, ATreeCountGrowsNoFasterThanPlayCouldEarn) {
    Player p = backend->SignInWithRecord("fast", 0.0);
    Player other = backend->SignInWithRecord("steady", 20.0);
    std::string record = "users/" + p.uid;
    struct Case {
        const char* what;
        // Seconds to move the backend's clock on before the write; the test itself does not wait.
        int64_t waitBefore;
        std::function<Answer()> write;
        int status;
        // The expected Retry-After value in seconds, with -1 for an answer that has no such
        // header.
        int64_t retryAfter;
    };
    // The count is captured by value because the returned function runs later, when the parameter
    // is gone. The record path and the player are captured by reference, so the write uses the
    // token renewed in between.
    auto put = [&](double trees) { return [&, trees] { return backend->Put(record + "/totaltrees", trees, p); }; };
    const std::vector<Case> cases = {
        {"a fresh player at 1e15", 0, put(1e15), 403, -1},
        {"the whole record at 1e15", 0, [&] { return backend->Put(record, {{"name", "fast"}, {"totaltrees", 1e15}}, p); }, 403, -1},
        {"an increment past the burst", 0,
         [&] { return backend->Call("POST", "/v1/db/" + record + "/totaltrees:increment", json{{"by", 1000}}, p.token); }, 403, -1},
        {"the burst at once", 0, put(50), 200, -1},
        {"one tree more at once", 0, put(51), 429, 600},
        {"one tree more ten minutes later", 600, put(51), 200, -1},
        {"down and up again below the top", 0, [&] { put(10)(); return put(51)(); }, 200, -1},
        {"a day later: more than the burst", 86400, put(152), 403, -1},
        {"a day later: the burst", 0, put(101), 200, -1},
    };
    for (const auto& c : cases) {
        backend->now += c.waitBefore;
        // Has to come before the write: after a jump of an hour or more the old token would no
        // longer do, and the write would fail for that instead of for the growth rule.
        if (c.waitBefore >= 3600) Renew(p);
        Answer answer = c.write();
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.raw.body;
        auto retry = answer.raw.headers.find("retry-after");
        EXPECT_EQ(retry == answer.raw.headers.end() ? -1 : std::stoll(retry->second), c.retryAfter) << c.what;
    }
    // The last accepted write stands, and none of the refused ones left a trace.
    EXPECT_EQ(backend->Value(record + "/totaltrees", p), 101);
    Renew(other);
    // Two players have records, with 20 and 101 trees, so index 1 is the higher one.
    EXPECT_EQ(Top(other)[1]["key"], p.uid);
}

TEST_P(WorldTotalRulesTest, ASignInThatReplacesAnAnonymousAccountCarriesItsTreesOver) {
    Player anonymous = backend->SignInWithRecord("guest", 0.0);
    // Grows the count in steps that the limit allows: each adds 40, below the burst of 50, after
    // ten hours, in which 36000 / 600 = 60 trees could be earned.
    for (int trees = 40; trees <= 120; trees += 40) {
        backend->now += 10 * 3600;
        Renew(anonymous);
        ASSERT_EQ(SetTrees(anonymous, trees), 200) << trees;
    }
    ASSERT_EQ(Add(anonymous, 120).status, 200);
    json account = {{"name", "fern.keeper"}, {"password", "correct horse"}};
    ASSERT_EQ(backend->Call("POST", "/v1/games/accounts", account).status, 200);
    // Signs in to the games account and exchanges the code for a new credential. Each later
    // sign-in calls it again, as a successful one uses its credential up.
    auto credential = [&] {
        std::string code = backend->Call("POST", "/v1/games/signin", account).json["serverAuthCode"];
        return backend->Call("POST", "/v1/games/exchange", json{{"serverAuthCode", code}}).json["credential"].get<std::string>();
    };

    std::string first = credential();
    Player other = backend->SignInWithRecord("other", 1.0);
    // The forged token is tried first with the same credential that the real replacement then
    // uses, so the order of these two calls is part of the test.
    Answer refused = backend->Call("POST", "/v1/auth/credential",
                                   json{{"provider", "games"}, {"credential", first}, {"replaces", "forged.token"}});
    EXPECT_EQ(refused.status, 401);
    Answer signedIn = backend->Call("POST", "/v1/auth/credential",
                                    json{{"provider", "games"}, {"credential", first}, {"replaces", anonymous.token}});
    ASSERT_EQ(signedIn.status, 200) << "a refused replacement did not use the credential up: " << signedIn.raw.body;
    Player named{signedIn.json["uid"], signedIn.json["idToken"], signedIn.json["refreshToken"]};

    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", anonymous.token).status, 401) << "the anonymous account is gone";
    EXPECT_EQ(Total(other), 0) << "and its additions with it";
    // The device writes the trees it grew, beyond the burst of a fresh account, and may add them again.
    EXPECT_EQ(SetTrees(named, 120 + 50), 200);
    // Allowed although the guest had added 120 before, because those additions left the total
    // along with the guest's account.
    EXPECT_EQ(Add(named, 120).status, 200);
    EXPECT_EQ(SetTrees(named, 171), 429);

    // Only an anonymous account is replaced, and only into an account without trees.
    Answer notAnonymous = backend->Call("POST", "/v1/auth/credential",
                                        json{{"provider", "games"}, {"credential", credential()}, {"replaces", named.token}});
    EXPECT_EQ(notAnonymous.status, 403);
    // The named account now holds 170 trees. The guest's 40 are not credited to it, so 171 is
    // still refused below, while the guest account disappears all the same.
    Player second = backend->SignInWithRecord("guest2", 40.0);
    Answer again = backend->Call("POST", "/v1/auth/credential",
                                 json{{"provider", "games"}, {"credential", credential()}, {"replaces", second.token}});
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", second.token).status, 401);
    EXPECT_EQ(SetTrees(named, 171), 429) << "a second replaced account adds no trees";
}

QF_STORAGE_SUITE(WorldTotalRulesTest);

}  // namespace
}  // namespace qf::server::test
