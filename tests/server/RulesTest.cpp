/*
 * Sends requests that break the data rules and checks the status of each refusal, then covers the
 * reads and referral credits that are allowed. SetUp gives every test two players with records and
 * a nonzero tree count. The refusal test builds a table of requests first and then sends them one
 * by one, comparing State before and after. The referral tests follow a Boost from its credit by
 * another player to its reset by the owner.
 */
#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// Every refusal is checked against the whole visible state: the owner's record, the world total
// and the leaderboard must read exactly as before.
class RulesTest : public BackendTest {
public:
    void SetUp() override {
        BackendTest::SetUp();
        if (!backend) return;
        owner = backend->SignInWithRecord("Owner", 3.5);
        other = backend->SignInWithRecord("Other", 1.0);
        // Gives the world total a value, so that a refused write or removal would show in State.
        backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 3}}, owner.token);
    }

    // The owner's record is read with the owner's token, since other players see only part of it
    // and a change to Boost or Shared ID would go unnoticed.
    json State() {
        return {backend->Value("users/" + owner.uid, owner), backend->Value("users/" + other.uid, other),
                backend->Value("Trees/treecount", owner),
                backend->Call("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=5", "", owner.token).json};
    }

    // Reads a fresh tag at each call, as a write to Boost needs the current one in if-match. It is
    // public because the refusal cases call it through a RulesTest reference.
    std::string BoostTag() { return backend->Get("users/" + owner.uid + "/Boost", other).json["etag"]; }

    Player owner, other;
};

// One row of the table: the text shown on failure, the expected status, and a request that is sent
// only when the loop reaches it.
struct Refusal {
    const char* what;
    int status;
    // Sends the request that breaks the rule.
    std::function<Answer(RulesTest&)> send;
};

// Has no members of its own; it gives these tests a suite name while they share the setup of
// RulesTest.
class RulesRefusalTest : public RulesTest {};

TEST_P(RulesRefusalTest, EveryBrokenRuleIsRefusedAndChangesNothing) {
    // Returns a sender instead of sending. The inner lambda copies the path, value, player and
    // headers, because the arguments are gone by the time the loop calls it.
    auto put = [](const std::string& path, json value, const Player& as, std::map<std::string, std::string> h = {}) {
        return [=](RulesTest& t) { return t.backend->Put(path, value, as, h); };
    };
    std::string o = "users/" + owner.uid;
    // Keeps the owner's real token up to the first dot and replaces the rest.
    std::string forged = owner.token.substr(0, owner.token.find('.')) + ".c2lnbmF0dXJl";
    // A signer with a different key, so its tokens have the right form but were not signed by this
    // backend.
    TokenSigner stale(std::string(48, 's'));
    // The rows expect 403 for a change the caller may not make, 400 for a malformed path or value,
    // 413 for size and 401 for a bad token. They run in turn against the same records, which works
    // only because each one leaves the state as it was. The Boost +2 row sends the current tag, so
    // the step from 0 to 2 is the only reason left for its refusal.
    std::vector<Refusal> cases = {
        {"another uid's name", 403, put(o + "/name", "Mallory", other)},
        {"another uid's totaltrees", 403, put(o + "/totaltrees", 999.0, other)},
        {"another uid's whole record", 403, put(o, json{{"name", "x"}}, other)},
        {"Boost +2", 403, [&](RulesTest& t) { return t.backend->Put(o + "/Boost", 2, other, {{"if-match", t.BoostTag()}}); }},
        {"Boost +1 without if-match", 403, put(o + "/Boost", 1, other)},
        {"Boost raised by its owner", 403, put(o + "/Boost", 1, owner)},
        {"Boost raised by its owner with a whole record", 403,
         put(o, json{{"name", "Owner"}, {"totaltrees", 3.5}, {"Boost", 1}}, owner)},
        {"Boost raised by its owner through an increment", 403,
         [&](RulesTest& t) { return t.backend->Call("POST", "/v1/db/" + o + "/Boost:increment", json{{"by", 1}}, owner.token); }},
        {"Boost raised through an update", 403,
         [&](RulesTest& t) { return t.backend->Call("PATCH", "/v1/db/" + o, json{{"value", {{"Boost", 1}}}}, other.token); }},
        {"Shared ID entry of someone else", 403, put(o + "/Shared%20ID/someoneelse", "", other)},
        {"Shared ID entry that is not empty text", 403, put(o + "/Shared%20ID/" + other.uid, "hi", other)},
        {"Trees/treecount written", 403, put("Trees/treecount", 1000000, owner)},
        {"Trees/treecount removed", 403,
         [&](RulesTest& t) { return t.backend->Call("DELETE", "/v1/db/Trees/treecount", "", owner.token); }},
        {"Trees/treecount by a fraction", 400,
         [&](RulesTest& t) { return t.backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 1.5}}, owner.token); }},
        {"Trees/treecount by text", 400,
         [&](RulesTest& t) { return t.backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", "9"}}, owner.token); }},
        {"Trees/treecount beyond the request bound", 403,
         [&](RulesTest& t) { return t.backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 1000001}}, owner.token); }},
        {"a path with ..", 400, put("users/" + owner.uid + "/../" + other.uid + "/name", "x", owner)},
        {"a path with an encoded ..", 400, put("users/%2E%2E/name", "x", owner)},
        {"a key with #", 400, put(o + "/na%23me", "x", owner)},
        {"an empty key", 400, put("users//name", "x", owner)},
        {"a 10 MB body", 413,
         [&](RulesTest& t) {
             // 10 << 20 is 10,485,760 bytes. The text is not JSON either, so 413 rather than 400
             // shows that size is judged first.
             return t.backend->Call("PUT", "/v1/db/" + o + "/name", std::string(10 << 20, 'a'), owner.token);
         }},
        {"a body nested too deep", 400,
         [&](RulesTest& t) {
             // The brackets are balanced and form valid JSON 40 levels deep, so a syntax error
             // cannot explain the 400.
             return t.backend->Call("PUT", "/v1/db/" + o, std::string(40, '[') + std::string(40, ']'), owner.token);
         }},
        {"text where a number belongs", 400, put(o + "/totaltrees", "lots", owner)},
        {"a negative totaltrees", 400, put(o + "/totaltrees", -1.0, owner)},
        {"a fractional Boost", 400, put(o + "/Boost", 1.5, owner)},
        {"a negative Boost", 400, put(o + "/Boost", -1, owner)},
        {"a number where text belongs", 400, put(o + "/name", 12, owner)},
        {"a name of 65 characters", 400, put(o + "/name", std::string(65, 'n'), owner)},
        {"a field the record does not have", 400, put(o + "/cash", 1e9, owner)},
        {"a record with a bad field", 400, put(o, json{{"name", "ok"}, {"totaltrees", "no"}}, owner)},
        {"an array", 400, put(o + "/Shared%20ID", json::array({1, 2}), owner)},
        {"a body that is not JSON", 400,
         [&](RulesTest& t) { return t.backend->Call("PUT", "/v1/db/" + o + "/name", std::string("{value:"), owner.token); }},
        {"a forged token", 401, [&](RulesTest& t) { return t.backend->Put(o + "/name", "x", Player{"", forged, ""}); }},
        {"an expired token", 401,
         [&](RulesTest& t) {
             // Moves the backend's clock one second past an hour. It must be set back before
             // returning, because State reads with the same owner token right after this case.
             t.backend->now += 3601;
             Answer a = t.backend->Put(o + "/name", "x", owner);
             t.backend->now -= 3601;
             return a;
         }},
        {"a token of another deployment", 401,
         [&](RulesTest& t) {
             // The uid is real and the token is valid for another 60 seconds, which leaves the
             // signing key as the reason for refusal.
             return t.backend->Put(o + "/name", "x", Player{"", stale.Issue(owner.uid, t.backend->now, t.backend->now + 60), ""});
         }},
        {"no token", 401, [&](RulesTest& t) { return t.backend->Call("PUT", "/v1/db/" + o + "/name", json{{"value", "x"}}); }},
    };
    // Building the table sent nothing, so this is still the state that SetUp left.
    json before = State();
    for (const auto& c : cases) {
        Answer answer = c.send(*this);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.raw.body;
        EXPECT_TRUE(answer.json.contains("error")) << c.what;
        // Compared after each request rather than once at the end, so that a change is reported
        // under the case that made it.
        EXPECT_EQ(State(), before) << c.what;
    }
}

TEST_P(RulesRefusalTest, ReadsOfOtherPlayersAreLimitedToTheLeaderboardFields) {
    // Puts an entry into Shared ID first, so that the following reads have something to leave out.
    backend->Put("users/" + owner.uid + "/Shared%20ID/" + other.uid, "", other);
    EXPECT_EQ(backend->Value("users/" + owner.uid, other), (json{{"name", "Owner"}, {"totaltrees", 3.5}}));
    EXPECT_EQ(backend->Value("users/" + owner.uid + "/name", other), "Owner");
    // Boost is missing from the record as others see it but can be read by its own path, which a
    // credit needs for the value and the tag. It reads 0 although it was never written.
    EXPECT_EQ(backend->Value("users/" + owner.uid + "/Boost", other), 0);
    EXPECT_EQ(backend->Get("users/" + owner.uid + "/Shared%20ID", other).status, 403);
    EXPECT_EQ(backend->Get("users", other).status, 403);
    EXPECT_EQ(backend->Call("GET", "/v1/db/", "", other.token).status, 403);
    EXPECT_EQ(backend->Get("elsewhere", other).status, 403);
}

class ReferralTest : public RulesTest {};

TEST_P(ReferralTest, AnotherPlayerRaisesBoostByOneOnceAndIsRecorded) {
    std::string boost = "users/" + owner.uid + "/Boost";
    Answer raise = backend->Put(boost, 1, other, {{"if-match", BoostTag()}});
    ASSERT_EQ(raise.status, 200) << raise.raw.body;
    EXPECT_EQ(backend->Value(boost, owner), 1);
    // The credit itself added this entry; the other player has not written to Shared ID yet.
    EXPECT_EQ(backend->Value("users/" + owner.uid + "/Shared%20ID", owner), (json{{other.uid, ""}}));
    // The game writes its Shared ID entry afterwards; that stays allowed.
    EXPECT_EQ(backend->Put("users/" + owner.uid + "/Shared%20ID/" + other.uid, "", other).status, 200);
    // The tag is current and the step is one, from 1 to 2, so the refusal comes from the earlier
    // credit by the same player.
    Answer again = backend->Put(boost, 2, other, {{"if-match", BoostTag()}});
    EXPECT_EQ(again.status, 403);
    EXPECT_EQ(backend->Value(boost, owner), 1);
    // A third player may still credit the owner.
    Player third = backend->SignIn();
    // The same write that was just refused succeeds for a player who has not credited this owner.
    EXPECT_EQ(backend->Put(boost, 2, third, {{"if-match", BoostTag()}}).status, 200);
    // The owner claims: read, then set to 0 with the tag.
    Answer read = backend->Get(boost, owner);
    // The owner may lower the count, while the refusal table shows that it may not raise it.
    EXPECT_EQ(backend->Put(boost, 0, owner, {{"if-match", read.json["etag"]}}).status, 200);
    EXPECT_EQ(backend->Value(boost, owner), 0);
}

TEST_P(ReferralTest, ReferrerWithoutARecordIsNotCredited) {
    // Signing in creates no record, so this player has a uid and nothing stored under users.
    Player ghost = backend->SignIn();
    std::string boost = "users/" + ghost.uid + "/Boost";
    Answer read = backend->Get(boost, other);
    EXPECT_TRUE(read.json["value"].is_null());
    // The tag comes from the read just before, so the missing record is what stops the credit.
    EXPECT_EQ(backend->Put(boost, 1, other, {{"if-match", read.json["etag"]}}).status, 403);
    EXPECT_EQ(backend->Put("users/" + ghost.uid + "/Shared%20ID/" + other.uid, "", other).status, 403);
    // Neither refused write may leave a partial record behind for a player who never made one.
    EXPECT_TRUE(backend->Value("users/" + ghost.uid, ghost).is_null());
}

// RulesTest declares no tests itself, so only the two suites derived from it are listed.
QF_STORAGE_SUITE(RulesRefusalTest);
QF_STORAGE_SUITE(ReferralTest);

}  // namespace
}  // namespace qf::server::test
