/*
 * Works on the tree of nodes under /v1/db: player records, the tags that guard conditional writes,
 * and increments of the world total and of a player's own count. A test writes through one call
 * and reads the result back through another, so an answer that disagrees with the store shows up.
 * Expected numbers build on the calls before them, which makes the order within a test part of it.
 * Limits are changed through Reopen, and days pass by moving backend->now.
 */
#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

class DatabaseTest : public BackendTest {};

TEST_P(DatabaseTest, WriteReadUpdateAndRemoveARecord) {
    Player p = backend->SignIn();
    std::string record = "users/" + p.uid;
    ASSERT_EQ(backend->Put(record, {{"name", "Ann"}, {"totaltrees", 2.35}, {"Boost", 0}}, p).status, 200);
    EXPECT_EQ(backend->Value(record + "/totaltrees", p), 2.35);

    // PATCH merges at the top of the record: name is replaced, Shared ID is added, and totaltrees
    // and Boost, which it does not mention, stay.
    Answer patched = backend->Call("PATCH", "/v1/db/" + record,
                                   json{{"value", {{"name", "Bea"}, {"Shared ID", {{"friend1", ""}}}}}}, p.token);
    ASSERT_EQ(patched.status, 200) << patched.raw.body;
    json expected = {{"name", "Bea"}, {"totaltrees", 2.35}, {"Boost", 0}, {"Shared ID", {{"friend1", ""}}}};
    EXPECT_EQ(backend->Value(record, p), expected);
    // The space in the key travels as %20 in the path.
    EXPECT_EQ(backend->Value(record + "/Shared%20ID/friend1", p), "");

    ASSERT_EQ(backend->Call("DELETE", "/v1/db/" + record + "/name", "", p.token).status, 200);
    expected.erase("name");
    EXPECT_EQ(backend->Value(record, p), expected);
    // Writing null removes the node, just as DELETE does for name above.
    ASSERT_EQ(backend->Put(record + "/Shared%20ID", nullptr, p).status, 200);
    expected.erase("Shared ID");
    EXPECT_EQ(backend->Value(record, p), expected);
    ASSERT_EQ(backend->Call("DELETE", "/v1/db/" + record, "", p.token).status, 200);
    EXPECT_TRUE(backend->Value(record, p).is_null());
}

TEST_P(DatabaseTest, VersionTagChangesWithTheNodeAndAnythingBelowIt) {
    Player p = backend->SignInWithRecord("Ann", 1.0);
    std::string record = "users/" + p.uid;
    Answer before = backend->Get(record, p);
    // The tag comes both as a header and in the body, and the two must match.
    EXPECT_EQ(before.raw.headers["etag"], before.json["etag"]);
    Answer write = backend->Put(record + "/totaltrees", 1.5, p);
    Answer after = backend->Get(record, p);
    EXPECT_NE(before.json["etag"], after.json["etag"]);
    // The answer to a write already holds the new tag of the node written, so a client can go on
    // without reading it again.
    EXPECT_EQ(write.json["etag"], backend->Get(record + "/totaltrees", p).json["etag"]);
    // Writing the same value again changes nothing, so the tag stays.
    backend->Put(record + "/totaltrees", 1.5, p);
    EXPECT_EQ(backend->Get(record, p).json["etag"], after.json["etag"]);
}

TEST_P(DatabaseTest, ConditionalWriteWithAStaleTagConflictsAndHandsBackTheNode) {
    Player p = backend->SignInWithRecord("Ann", 1.0);
    std::string path = "users/" + p.uid + "/Boost";
    backend->Put(path, 0, p);
    Answer read = backend->Get(path, p);
    ASSERT_EQ(backend->Put("users/" + p.uid + "/totaltrees", 3.0, p).status, 200);
    // A change elsewhere in the record leaves this node's tag alone.
    ASSERT_EQ(backend->Put(path, 0, p, {{"if-match", read.json["etag"]}}).status, 200);

    Answer conflict = backend->Put(path, 0, p, {{"if-match", "stale"}});
    EXPECT_EQ(conflict.status, 409);
    EXPECT_EQ(conflict.json["error"]["code"], "conflict");
    // The refusal hands back the current value and tag, which is what a client needs to compute
    // its next try.
    EXPECT_EQ(conflict.json["value"], 0);
    EXPECT_EQ(conflict.json["etag"], read.json["etag"]);
    // Quoted tags, as HTTP writes them, are accepted too.
    EXPECT_EQ(backend->Put(path, 0, p, {{"if-match", "\"" + conflict.json["etag"].get<std::string>() + "\""}}).status,
              200);
}

TEST_P(DatabaseTest, WorldTotalCountsIncrementsAndStartsMissing) {
    Player p = backend->SignInWithRecord("p", 3.0);
    // The node does not exist until the first increment, which then counts from 0: before 0, after
    // 3.
    EXPECT_TRUE(backend->Value("Trees/treecount", p).is_null());
    Answer first = backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 3}}, p.token);
    ASSERT_EQ(first.status, 200) << first.raw.body;
    EXPECT_EQ(first.json, (json{{"before", 0}, {"after", 3}}));
    // Only the server lowers the total (when an account that added trees is deleted).
    Answer second = backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", -2}}, p.token);
    EXPECT_EQ(second.status, 403);
    // The refused -2 left the total at 3.
    EXPECT_EQ(backend->Value("Trees/treecount", p), 3);
    EXPECT_EQ(backend->Value("Trees", p), (json{{"treecount", 3}}));
}

TEST_P(DatabaseTest, WorldTotalChangesAreBoundedPerRequestAndPerDay) {
    Reopen([](ServiceSettings& s) {
        // Small limits, 10 for one request and 15 for a day, put both within reach of a few calls.
        // The players get 100 trees each so that the limit set by their own count stays out of the
        // way.
        s.treeIncrementLimit = 10;
        s.treeDailyLimit = 15;
    });
    Player p = backend->SignInWithRecord("p", 100.0);
    auto add = [&](int by) { return backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", by}}, p.token); };
    // 11 is over the limit of one request in either direction, and is refused with 403 before any
    // quota is used.
    EXPECT_EQ(add(11).status, 403);
    EXPECT_EQ(add(-11).status, 403);
    EXPECT_EQ(add(10).status, 200);
    // The day's quota counts the size of a change and not its sign: 10 used plus 6 would be 16,
    // over 15. The status is 429 and not the 403 that a lowering gets when quota is left, so the
    // quota is checked first.
    Answer overDay = add(-6);
    EXPECT_EQ(overDay.status, 429);
    EXPECT_GT(std::stoi(overDay.raw.headers["retry-after"]), 0);
    EXPECT_EQ(backend->Value("Trees/treecount", p), 10);
    // 10 + 5 reaches 15 exactly, which is still allowed, and shows that the refused -6 used up
    // nothing.
    EXPECT_EQ(add(5).status, 200);
    // Another player has a quota of its own.
    Player q = backend->SignInWithRecord("q", 100.0);
    EXPECT_EQ(backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 10}}, q.token).status, 200);
    backend->now += 86400;
    // The id token lasts an hour, so after a day the player needs a new one. add holds p by
    // reference and therefore sends the new token.
    p.token = backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", p.refreshToken}}).json["idToken"];
    EXPECT_EQ(add(10).status, 200);
    // 10 + 5 from the first day, 10 from the other player and 10 from the next day.
    EXPECT_EQ(backend->Value("Trees/treecount", p), 35);
}

TEST_P(DatabaseTest, OwnerIncrementsOwnNumbers) {
    Player p = backend->SignInWithRecord("Ann", 2.5);
    Answer up = backend->Call("POST", "/v1/db/users/" + p.uid + "/totaltrees:increment", json{{"by", 2}}, p.token);
    ASSERT_EQ(up.status, 200) << up.raw.body;
    EXPECT_EQ(up.json["after"], 4.5);
    // The ranking must follow an increment as well as the record does, so the value is read
    // through the ordered query.
    EXPECT_EQ(backend->Call("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=1", "", p.token).json["children"][0]["value"]["totaltrees"],
              4.5);
    // 4.5 - 5 would be -0.5; the request is refused and the number stays at 4.5.
    EXPECT_EQ(backend->Call("POST", "/v1/db/users/" + p.uid + "/totaltrees:increment", json{{"by", -5}}, p.token).status,
              400);
    EXPECT_EQ(backend->Value("users/" + p.uid + "/totaltrees", p), 4.5);
}

TEST_P(DatabaseTest, StoreSurvivesAReopen) {
    Player p = backend->SignInWithRecord("Ann", 7.0);
    backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 4}}, p.token);
    Reopen({});
    EXPECT_EQ(backend->Value("users/" + p.uid + "/name", p), "Ann");
    EXPECT_EQ(backend->Value("Trees/treecount", p), 4);
    // The token was handed out before the reopen, so sign-ins have to outlast it along with the
    // data.
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", p.token).status, 200);
}

// A client that lost the answer to an increment sends it again with the same id: it counts once,
// however the node changed in between, and its answer is the first one.
TEST_P(DatabaseTest, AnIncrementSentAgainWithItsIdCountsOnce) {
    Player p = backend->SignInWithRecord("Ann", 10.0), other = backend->SignInWithRecord("Bea", 10.0);
    auto add = [&](const Player& as, const std::string& path, int64_t by, const json& id) {
        json body = {{"by", by}};
        // A null id sends no id field at all, which is a different request from one whose id is
        // null.
        if (!id.is_null()) body["id"] = id;
        return backend->Call("POST", "/v1/db/" + path + ":increment", body, as.token);
    };
    std::string world = "Trees/treecount", own = "users/" + p.uid + "/totaltrees";
    // as is a reference, so the players have to outlive the table.
    struct Case {
        const char* what;
        const Player& as;
        std::string path;
        int64_t by;
        json id;
        int status;
        json answer;  // null: not checked
    };
    // The rows run in order against one world total, which goes 3, 5, 6, 8, 9. A repeat answers
    // with its first numbers and adds nothing: a-1 still says 0 to 3 once the total is 5. An id
    // belongs to one player, path and amount; reusing it with another amount or path gets 400 and
    // not the old answer.
    const std::vector<Case> cases = {
        {"first", p, world, 3, "a-1", 200, {{"before", 0}, {"after", 3}}},
        {"its repeat", p, world, 3, "a-1", 200, {{"before", 0}, {"after", 3}}},
        {"another player meanwhile", other, world, 2, "b-1", 200, {{"before", 3}, {"after", 5}}},
        {"the repeat after that", p, world, 3, "a-1", 200, {{"before", 0}, {"after", 3}}},
        {"another player's same id is its own", other, world, 1, "a-1", 200, {{"before", 5}, {"after", 6}}},
        {"the id for another amount", p, world, 4, "a-1", 400, nullptr},
        {"the id for another path", p, own, 3, "a-1", 400, nullptr},
        {"a fresh id", p, world, 2, "a-2", 200, {{"before", 6}, {"after", 8}}},
        {"no id adds each time", p, world, 1, nullptr, 200, {{"before", 8}, {"after", 9}}},
        {"an own count, first", p, own, 2, "a-3", 200, {{"before", 10.0}, {"after", 12.0}}},
        {"an own count, repeated", p, own, 2, "a-3", 200, {{"before", 10.0}, {"after", 12.0}}},
        {"an empty id", p, world, 1, "", 400, nullptr},
        {"an id that is not text", p, world, 1, 7, 400, nullptr},
        {"an id with a slash", p, world, 1, "a/b", 400, nullptr},
        {"an id too long", p, world, 1, std::string(65, 'x'), 400, nullptr},
    };
    for (const auto& c : cases) {
        Answer answer = add(c.as, c.path, c.by, c.id);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.raw.body;
        if (!c.answer.is_null()) {
            EXPECT_EQ(answer.json, c.answer) << c.what;
        }
    }
    // 3 + 2 + 1 + 2 + 1, with the repeats and the refused ids adding nothing.
    EXPECT_EQ(backend->Value(world, p), 9);
    EXPECT_EQ(backend->Value(own, p), 12.0);

    // A refused increment is not remembered: once the rule allows it, the same id goes through.
    EXPECT_EQ(add(p, world, 7, "a-4").status, 403) << "beyond the whole trees of its count";
    // Player p has added 3 + 2 + 1 = 6 trees to the world so far. 7 more make 13, above the 12 of
    // its count but within 20.
    ASSERT_EQ(backend->Put(own, 20.0, p).status, 200);
    EXPECT_EQ(add(p, world, 7, "a-4").json, (json{{"before", 9}, {"after", 16}}));
    EXPECT_EQ(add(p, world, 7, "a-4").json, (json{{"before", 9}, {"after", 16}}));
    EXPECT_EQ(backend->Value(world, p), 16);

    // Ids are kept for a bounded time, and survive a restart until then.
    Reopen({});
    // The total stands at 16, yet the answer is still 6 to 8: the stored answer is returned, not
    // one worked out again.
    EXPECT_EQ(add(p, world, 2, "a-2").json, (json{{"before", 6}, {"after", 8}}));
    // One second past the time ids are kept; Maintain then runs at the new time.
    backend->now += backend->settings.incrementIdSeconds + 1;
    backend->service->Maintain();
    // The jump may outlast the id token, so the player gets a new one before going on.
    Answer renewed = backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", p.refreshToken}});
    ASSERT_EQ(renewed.status, 200) << renewed.raw.body;
    p.token = renewed.json["idToken"];
    // With the id forgotten the same request counts as a new one and adds its 2 again, 16 to 18.
    EXPECT_EQ(add(p, world, 2, "a-2").json, (json{{"before", 16}, {"after", 18}})) << "forgotten after its time";
}

QF_STORAGE_SUITE(DatabaseTest);

}  // namespace
}  // namespace qf::server::test
