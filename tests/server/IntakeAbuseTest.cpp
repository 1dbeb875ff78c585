/*
 * Posts batches of events to the analytics endpoint and checks the answer's status, its
 * retry-after header, the rows stored and the daily report. Most cases first reopen the backend
 * with one limit lowered, then sign players in and post until that limit bites. The backend's
 * clock and remote address are plain fields, so a test moves to another day or another network by
 * assigning them. The last case builds its own SQLite backend, since it works through SQLite's
 * page limit.
 */
#include "server/TestBackend.h"
#include "server/core/AnalyticsApi.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// A batch of n events named name, each with two long parameters: 500 of them come close to 1 MiB.
std::string Batch(size_t n, const std::string& name = "spam", int64_t time = 1798027466) {
    json events = json::array();
    // Two fillers of 950 bytes and about 92 bytes of names, time and punctuation make an event of
    // 1,992 bytes, so 500 default events come to 996,512 bytes with the wrapper.
    std::string filler(950, 'x');
    for (size_t i = 0; i < n; ++i) {
        events.push_back({{"name", name},
                          {"time", time},
                          {"params", {{{"name", "a"}, {"value", filler}}, {{"name", "b"}, {"value", filler}}}}});
    }
    return json{{"events", events}}.dump();
}

// The analytics intake under attack: one account posting batch after batch of the largest size, free
// accounts doing it together from one address, and a disk that fills up.
class IntakeAbuseTest : public BackendTest {
protected:
    Answer Post(const Player& p, const std::string& body) { return backend->Call("POST", "/v1/analytics", body, p.token); }
    std::string Report() { return AnalyticsApi::Report(backend->service->Database()); }
    // Counts the raw event rows. Report also includes events already rolled up, so the two differ
    // after maintenance.
    int64_t StoredEvents() {
        int64_t n = 0;
        backend->service->Database().Run([&](SqlTransaction& tx) {
            n = tx.Query("SELECT COUNT(*) FROM analytics_events")[0].Int(0);
            return false;
        });
        return n;
    }
};

TEST_P(IntakeAbuseTest, OneAccountsBurstStopsAtItsDailyQuota) {
    Player p = backend->SignIn();
    std::string batch = Batch(500);
    ASSERT_LT(batch.size(), AnalyticsApi::kMaxBody);
    ASSERT_GT(batch.size(), 900u * 1024);
    std::vector<int> statuses;
    // Four batches of 996,512 bytes make 3,986,048, under the 4 MiB (4,194,304) of the quota; a
    // fifth would bring 4,982,560 and is refused.
    for (int i = 0; i < 7; ++i) statuses.push_back(Post(p, batch).status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 429, 429, 429})) << "4 MiB a day";
    Answer refused = Post(p, batch);
    EXPECT_EQ(refused.status, 429);
    // At 43,466 seconds into the UTC day, for example, the header has to say 42,934.
    EXPECT_EQ(refused.raw.headers["retry-after"], std::to_string(86400 - backend->now % 86400)) << "until the next UTC day";
    EXPECT_EQ(StoredEvents(), 2000);
    // Lands exactly on the next UTC midnight, where now % 86400 is 0.
    backend->now += 86400 - backend->now % 86400;
    // The clock may have jumped by many hours, so the ID token is renewed before the next post.
    p.token = backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", p.refreshToken}}).json["idToken"];
    EXPECT_EQ(Post(p, batch).status, 200) << "a new day, a new quota";
}

TEST_P(IntakeAbuseTest, FreshAccountsOfOneAddressShareItsQuota) {
    Reopen([](ServiceSettings& s) { s.analyticsBytesPerAddress = 3 << 20; });
    backend->remoteAddress = "2001:db8:5:5::1";
    std::string batch = Batch(500);
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) {
        // The five addresses share their first four groups, and each account posts just one batch,
        // far below its own quota. Only a quota shared by the whole prefix can refuse the fourth:
        // three batches take 2,989,536 of 3,145,728 bytes.
        backend->remoteAddress = "2001:db8:5:5::" + std::to_string(i + 1);
        statuses.push_back(Post(backend->SignIn(), batch).status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
    // The fourth group differs, so this address falls under another prefix with an unused quota.
    backend->remoteAddress = "2001:db8:5:6::1";
    EXPECT_EQ(Post(backend->SignIn(), batch).status, 200) << "another subscriber";
}

TEST_P(IntakeAbuseTest, EventsAreCountedAsWellAsBytes) {
    Reopen([](ServiceSettings& s) { s.analyticsEventsPerUid = 1000; });
    Player p = backend->SignIn();
    json small = json::array();
    // Such an event takes about 33 bytes, so three batches stay near 50 KB and the byte quota
    // plays no part. Two batches use up the 1000 events, and the report shows that the third added
    // none.
    for (int i = 0; i < 500; ++i) small.push_back({{"name", "tap"}, {"time", 1798027466}});
    std::string batch = json{{"events", small}}.dump();
    EXPECT_EQ(Post(p, batch).status, 200);
    EXPECT_EQ(Post(p, batch).status, 200);
    EXPECT_EQ(Post(p, batch).status, 429);
    EXPECT_EQ(Report(), "2026-12-23 tap 1000\n");
}

TEST_P(IntakeAbuseTest, OldEventsAreRolledUpIntoDailyCountsAfterTheRetention) {
    Reopen([](ServiceSettings& s) { s.analyticsRetentionDays = 30; });
    Player p = backend->SignIn();
    const int64_t day = 86400;
    // Forty days lie beyond the retention of 30 and two days within it, so maintenance may roll up
    // only the first batch.
    ASSERT_EQ(Post(p, Batch(3, "old", backend->now - 40 * day)).status, 200);
    ASSERT_EQ(Post(p, Batch(2, "recent", backend->now - 2 * day)).status, 200);
    std::string before = Report();
    EXPECT_EQ(before, "2026-11-13 old 3\n2026-12-21 recent 2\n");
    backend->service->Maintain();
    EXPECT_EQ(Report(), before) << "the counts stay";
    EXPECT_EQ(StoredEvents(), 2) << "only events within the retention are kept whole";
    // Events rolled up later add to the same counts.
    ASSERT_EQ(Post(p, Batch(1, "old", backend->now - 40 * day)).status, 200);
    backend->service->Maintain();
    EXPECT_EQ(Report(), "2026-11-13 old 4\n2026-12-21 recent 2\n");
}

TEST_P(IntakeAbuseTest, ABusyIntakeTurnsBatchesAwayBeforeReadingThem) {
    Player p = backend->SignIn();
    auto& intake = backend->service->Gates().intake;
    // Each pass occupies a slot for as long as it is held. Entering with no waiting time fails
    // once the slots are taken, which ends the loop.
    std::vector<ConcurrencyGate::Pass> held;
    while (auto pass = intake.Enter(std::chrono::milliseconds(0))) held.push_back(std::move(pass));
    ASSERT_EQ(intake.InUse(), intake.Slots());
    Answer busy = Post(p, Batch(500));
    EXPECT_EQ(busy.status, 429);
    EXPECT_EQ(busy.raw.headers["retry-after"], "1");
    // Destroying the passes frees the slots, so the next post gets through. The single stored
    // event then shows that the refused batch of 500 left nothing behind.
    held.clear();
    EXPECT_EQ(Post(p, Batch(1)).status, 200);
    EXPECT_EQ(StoredEvents(), 1);
}

TEST_P(IntakeAbuseTest, AShortDiskIsReportedAndPausesTheIntakeButNotTheGame) {
    // No disk has this much free space, so the intake counts as short from the start without
    // filling anything.
    Reopen([](ServiceSettings& s) { s.minFreeDiskBytes = std::numeric_limits<int64_t>::max(); });
    Answer health = backend->Call("GET", "/v1/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json["status"], "degraded");
    Player p = backend->SignInWithRecord("still playing", 2.0);
    Answer paused = Post(p, Batch(1));
    EXPECT_EQ(paused.status, 503);
    EXPECT_FALSE(paused.raw.headers["retry-after"].empty());
    EXPECT_EQ(backend->Put("users/" + p.uid + "/totaltrees", 3.0, p).status, 200);
    EXPECT_EQ(StoredEvents(), 0);
}

TEST(IntakeDiskFull, AWriteThatFindsTheDiskFullTurnsTheHealthDegraded) {
    std::string skip;
    auto db = TestDatabase::Create(Storage::Sqlite, &skip);
    TestBackend backend(*db);
    Player p = backend.SignIn();
    // Checked before the limit is set, so that the later degraded status can be put down to the
    // failed write.
    ASSERT_EQ(backend.Call("GET", "/v1/health").json["status"], "available");
    // The database may not grow by a page more: what a full disk looks like to SQLite.
    backend.service->Database().Run([](SqlTransaction& tx) {
        int64_t pages = tx.Query("PRAGMA page_count")[0].Int(0);
        tx.Query("PRAGMA max_page_count = " + std::to_string(pages));
        return false;
    });
    // Nearly 1 MB of events cannot fit into the pages the database already has, so the insert has
    // to ask for a new one and fails.
    Answer failed = backend.Call("POST", "/v1/analytics", Batch(500), p.token);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(backend.Call("GET", "/v1/health").json["status"], "degraded");
}

QF_STORAGE_SUITE(IntakeAbuseTest);

}  // namespace
}  // namespace qf::server::test
