/*
 * Exercises the smaller services around the game's database: health and time, remote
 * configuration, short links, web pages, analytics, push messages and rate limits. Requests go
 * through the backend's Call, while operator actions such as setting a parameter, sending a push
 * or reading a report act directly on the service's database. Cases that refuse a request often
 * check afterwards that the stored state is unchanged. The backend's clock stands still until a
 * test moves it, so times and counts can be compared exactly.
 */
#include <fstream>
#include <iterator>

#include "server/TestBackend.h"
#include "server/core/GamePages.h"
#include "server/core/LinksApi.h"
#include "server/core/AnalyticsApi.h"
#include "server/core/ConfigApi.h"
#include "server/core/PushApi.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

class ServicesTest : public BackendTest {};

TEST_P(ServicesTest, HealthTimeAndProbeAnswerWithoutSignIn) {
    EXPECT_EQ(backend->Call("GET", "/v1/health").json, (json{{"status", "available"}}));
    Answer time = backend->Call("GET", "/index.php?index=get_time");
    EXPECT_EQ(time.status, 200);
    // The clock does not run during the test, so the answer must equal it to the second.
    EXPECT_EQ(time.raw.body, std::to_string(backend->now));
    EXPECT_EQ(time.raw.headers["content-type"].rfind("text/plain", 0), 0u);
    EXPECT_EQ(backend->Call("GET", "/probe").raw.body, "ok");
    EXPECT_EQ(backend->Call("GET", "/index.php?index=other").status, 404);
    EXPECT_EQ(backend->Call("GET", "/nowhere").status, 404);
}

TEST_P(ServicesTest, RemoteConfigurationSetByOperatorsIsFetchedInOneRequest) {
    std::string error;
    ASSERT_TRUE(ConfigApi::Set(backend->service->Database(), "DailySpinAB", "DailySpinOn", &error));
    ASSERT_TRUE(ConfigApi::Set(backend->service->Database(), "SharePush", "I planted ? Real Tree", &error));
    // A second Set on the same key replaces the value: the fetch below must show DailySpinOff, and
    // nothing of the refused key with the slash.
    ASSERT_TRUE(ConfigApi::Set(backend->service->Database(), "DailySpinAB", "DailySpinOff", &error));
    EXPECT_FALSE(ConfigApi::Set(backend->service->Database(), "bad/key", "x", &error));
    Player p = backend->SignIn();
    Answer config = backend->Call("GET", "/v1/config", "", p.token);
    EXPECT_EQ(config.json["parameters"], (json{{"DailySpinAB", "DailySpinOff"}, {"SharePush", "I planted ? Real Tree"}}));
    EXPECT_EQ(backend->Call("GET", "/v1/config").status, 401);
}

TEST_P(ServicesTest, ShortLinkRedirectsToTheGamePageWithPreviewTags) {
    Player p = backend->SignIn();
    std::string page = "https://play.quillfern.test/play?" + p.uid;
    Answer created = backend->Call("POST", "/v1/links",
                                   json{{"link", page},
                                        {"title", "Quillfern <b>"},
                                        {"description", "Play Quillfern And Plant Real Trees"},
                                        {"imageUrl", "https://img.quillfern.test/share.jpg"},
                                        {"suffix", "unguessable"}},
                                   p.token);
    ASSERT_EQ(created.status, 200) << created.raw.body;
    std::string shortLink = created.json["shortLink"];
    std::string prefix = "https://play.quillfern.test/l/";
    ASSERT_EQ(shortLink.rfind(prefix, 0), 0u);
    // The code must have at least 20 characters. The prefix is taken off first, so the host and
    // path do not count towards it.
    EXPECT_GE(shortLink.size() - prefix.size(), 20u);

    Answer follow = backend->Call("GET", "/l/" + shortLink.substr(prefix.size()));
    EXPECT_EQ(follow.status, 302);
    EXPECT_EQ(follow.raw.headers["location"], page);
    // The title was sent with a raw <b>, so finding it as &lt;b&gt; shows that the preview tags
    // escape what players supply.
    EXPECT_NE(follow.raw.body.find("og:title\" content=\"Quillfern &lt;b&gt;\""), std::string::npos);
    EXPECT_NE(follow.raw.body.find("og:image\" content=\"https://img.quillfern.test/share.jpg\""), std::string::npos);
    EXPECT_EQ(backend->Call("GET", "/l/unknowncode").status, 404);

    // Each case breaks one rule: a link to another host, a path that goes on after the player's
    // uid, an image address that is not a web address, and a suffix other than the one used above.
    for (const json& bad : {json{{"link", "https://elsewhere.test/play?" + p.uid}},
                            json{{"link", page + "/../x"}},
                            json{{"link", page}, {"imageUrl", "javascript:alert(1)"}},
                            json{{"link", page}, {"suffix", "tiny"}}}) {
        EXPECT_EQ(backend->Call("POST", "/v1/links", bad, p.token).status, 400) << bad;
    }
    // The same page was accepted above with a token, so the missing sign-in is what refuses it
    // here.
    EXPECT_EQ(backend->Call("POST", "/v1/links", json{{"link", page}}).status, 401);
}

TEST_P(ServicesTest, WebPageShowsTheWorldTotalAndOpensTheGame) {
    Player p = backend->SignInWithRecord("p", 42.0);
    // The world total is raised by its own request. If writing the record had also added its 42
    // trees, the page would show 84.
    backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 42}}, p.token);
    Answer page = backend->Call("GET", "/play?" + p.uid);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.raw.body.find("<b>42</b> REAL Trees"), std::string::npos);
    EXPECT_NE(page.raw.body.find("href=\"quillfern://play?" + p.uid + "\">Open Quillfern</a>"), std::string::npos);
    // Whatever the query holds reaches the page only encoded.
    Answer hostile = backend->Call("GET", "/play?%22%3E%3Cscript%3E");
    EXPECT_EQ(hostile.raw.body.find("<script>"), std::string::npos);
    EXPECT_NE(hostile.raw.body.find("href=\"quillfern://play?%22%3E%3Cscript%3E\""), std::string::npos);
    // A query with a slash is not passed on at all: the link still opens the game, but without a
    // query.
    EXPECT_NE(backend->Call("GET", "/play?a/b").raw.body.find("href=\"quillfern://play\""), std::string::npos);
}

TEST_P(ServicesTest, TheGamesPagesAreServedWithTheTextTheGameShips) {
    for (const char* name : {"privacy", "terms", "about", "partner"}) {
        // Binary mode keeps the bytes as they are, so the comparison with the built-in text is
        // exact.
        std::ifstream file(std::string(QF_SOURCE_DIR) + "/assets/pages/" + name + ".txt", std::ios::binary);
        std::string shipped((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as an empty string, so this also catches a missing
        // page.
        ASSERT_FALSE(shipped.empty()) << name;
        auto built = qf::server::GamePages::Text(name);
        ASSERT_TRUE(built) << name;
        EXPECT_EQ(*built, shipped) << name;

        Answer page = backend->Call("GET", std::string("/") + name);
        EXPECT_EQ(page.status, 200) << name;
        EXPECT_EQ(page.raw.headers["content-type"].rfind("text/html", 0), 0u) << name;
        // Every paragraph arrives whole, each in its own element and escaped.
        std::string firstParagraph = shipped.substr(0, shipped.find("\n\n"));
        // The first paragraph ends at the first blank line; in a text without one, find answers
        // npos and substr takes the whole text.
        EXPECT_NE(page.raw.body.find("<p>" + qf::server::LinksApi::EscapeHtml(firstParagraph) + "</p>"),
                  std::string::npos) << name;
        EXPECT_NE(page.raw.body.find("href=\"/terms\""), std::string::npos) << name;
    }
    // The dots are not resolved: the path is refused although /terms itself exists.
    EXPECT_EQ(backend->Call("GET", "/privacy/../terms").status, 404);
    EXPECT_EQ(backend->Call("GET", "/imprint").status, 404);
}

TEST_P(ServicesTest, AnalyticsEventsAreStoredAndReportedByEventAndDay) {
    Player p = backend->SignIn();
    json events = json::array();
    // The three times differ by one second each and fall around noon UTC, so they share a day and
    // are reported as one line with count 3.
    for (int i = 0; i < 3; ++i) events.push_back({{"name", "tutorial"}, {"time", 1798027466 + i}, {"params", {{{"name", "action_name"}, {"value", "Step3"}}}}});
    // 86400 seconds later is the next day, which gives the report its second line. This event has
    // no params, so they are optional.
    events.push_back({{"name", "Live_App"}, {"time", 1798027466 + 86400}});
    Answer accepted = backend->Call("POST", "/v1/analytics", json{{"events", events}}, p.token);
    ASSERT_EQ(accepted.status, 200) << accepted.raw.body;
    EXPECT_EQ(accepted.json["accepted"], 4);
    EXPECT_EQ(AnalyticsApi::Report(backend->service->Database()), "2026-12-23 tutorial 3\n2026-12-24 Live_App 1\n");

    json tooMany = json::array();
    // These events are well formed, so their number alone, 501, brings the refusal.
    for (int i = 0; i < 501; ++i) tooMany.push_back({{"name", "e"}, {"time", 1}});
    EXPECT_EQ(backend->Call("POST", "/v1/analytics", json{{"events", tooMany}}, p.token).status, 413);
    EXPECT_EQ(backend->Call("POST", "/v1/analytics", json{{"events", {{{"name", "e"}, {"time", "now"}}}}}, p.token).status,
              400);
    // Blanks are no JSON, so 413 rather than 400 shows that the size is judged before the body is
    // parsed.
    EXPECT_EQ(backend->Call("POST", "/v1/analytics", std::string(AnalyticsApi::kMaxBody + 1, ' '), p.token).status, 413);
    // The report is the same as before: none of the three refused requests stored any part of its
    // events.
    EXPECT_EQ(AnalyticsApi::Report(backend->service->Database()), "2026-12-23 tutorial 3\n2026-12-24 Live_App 1\n");
}

TEST_P(ServicesTest, PushMessagesAreQueuedAndDeliveredOnce) {
    Player a = backend->SignIn(), b = backend->SignIn();
    ASSERT_EQ(backend->Call("POST", "/v1/push/register", json{{"token", "device-a"}}, a.token).status, 200);
    ASSERT_EQ(backend->Call("POST", "/v1/push/register", json{{"token", "device-b"}}, b.token).status, 200);
    std::string error;
    auto& db = backend->service->Database();
    // An empty device token addresses every registered device, here two; a named one reaches only
    // that device. The result is the number of devices queued for.
    EXPECT_EQ(PushApi::Send(db, backend->now, "Quillfern", "Free Spin", "to all", "", &error), 2);
    EXPECT_EQ(PushApi::Send(db, backend->now, "Quillfern", "Just you", "to a", "device-a", &error), 1);
    // An unregistered device gives a false result instead of a count.
    EXPECT_FALSE(PushApi::Send(db, backend->now, "Quillfern", "t", "b", "unknown-device", &error));

    Answer first = backend->Call("GET", "/v1/push/messages?token=device-a", "", a.token);
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(first.json["messages"].size(), 2u);
    // Messages come in the order they were sent, the one to all before the one to this device.
    EXPECT_EQ(first.json["messages"][0]["body"], "to all");
    EXPECT_EQ(first.json["messages"][1]["title"], "Just you");
    EXPECT_EQ(first.json["messages"][1]["from"], "Quillfern");
    // Reading the messages takes them off the queue, so the same request now answers an empty
    // list.
    EXPECT_EQ(backend->Call("GET", "/v1/push/messages?token=device-a", "", a.token).json["messages"], json::array());
    // A device's messages go only to the player who registered it; b is signed in but does not own
    // device-a.
    EXPECT_EQ(backend->Call("GET", "/v1/push/messages?token=device-a", "", b.token).status, 403);
    // Player b still has the message to all: a's reading did not use it up, and "Just you" was
    // never queued for b.
    EXPECT_EQ(backend->Call("GET", "/v1/push/messages?token=device-b", "", b.token).json["messages"].size(), 1u);
}

TEST_P(ServicesTest, RateLimitsRefuseWithATimeToComeBackAndChangeNothing) {
    Reopen([](ServiceSettings& s) {
        // The limit per player is the one under test; the high limit per address keeps the other
        // out of the way.
        s.requestsPerMinutePerUid = 5;
        s.requestsPerMinutePerAddress = 1000;
    });
    backend->now = 1798027440 + 40;  // 20 seconds before the minute ends
    Player p = backend->SignIn();
    std::string trees = "users/" + p.uid + "/totaltrees";
    // These writes use up the five requests of the minute and leave 4 as the last value. The
    // sign-in before them did not count, as it carried no player's token.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(backend->Put(trees, i, p).status, 200);
    Answer refused = backend->Put(trees, 99, p);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.raw.headers["retry-after"], "20");
    EXPECT_EQ(refused.json["error"]["retryAfter"], 20);
    backend->now += 20;
    // 40 + 20 seconds starts a new minute, so the read is let through. It finds 4, not 99: the
    // refused write changed nothing.
    EXPECT_EQ(backend->Value(trees, p), 4);

    // Reopening starts from the default settings, so the limit of five per player is gone. The
    // database stays, and with it the count of this minute.
    Reopen([](ServiceSettings& s) { s.requestsPerMinutePerAddress = 3; });
    int refusedFromAddress = 0;
    for (int i = 0; i < 5; ++i) refusedFromAddress += backend->Call("GET", "/v1/db/Trees", "", p.token).status == 429;
    // With a limit of 3, the earlier read and two of these five requests pass, and the other three
    // are refused.
    EXPECT_EQ(refusedFromAddress, 3);  // the read above was the first request of this minute
}

QF_STORAGE_SUITE(ServicesTest);

}  // namespace
}  // namespace qf::server::test
