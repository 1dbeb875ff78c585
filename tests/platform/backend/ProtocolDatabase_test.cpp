/*
 * Runs the database calls of the protocol backend against a scripted server and checks both the
 * requests that leave and the results or errors that come back. A test builds a SignedInDevice,
 * usually puts its own handler in server.rest, and drives a call with Finish, which polls until
 * the call is done. Sign-in has to come first, because FakeAuthServer hands a request to rest only
 * when it carries a valid token. Bad arguments are checked through transport->sent, which must
 * stay empty when a call is refused on the device.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/backend/ScriptedBackend.h"

namespace {

// A signed-in device whose database requests reach rest.
class SignedInDevice : public ScriptedBackend {
public:
    SignedInDevice() {
        // Passed by reference so that a handler later put in server.rest is seen by the transport;
        // a copy would keep the empty one.
        transport->server = std::ref(server);
        Finish(backend->Auth().SignInAnonymously());
        // Forgets the sign-in request, so that sent[0] and the sizes checked in the tests count
        // database requests only.
        transport->sent.clear();
    }
    RealtimeDatabase& Database() { return backend->Database(); }

    FakeAuthServer server;
};

TEST(ProtocolDatabase, PathKeysAreCheckedAndEncodedSoTheyCannotLeaveTheirNode) {
    struct Case {
        std::string path;
        std::string target;  // empty: refused without a request
    };
    // A slash separates keys, and each key is percent-encoded on its own. The text "%2e%2e" is
    // encoded once more to "%252e%252e", so one decoding gives back the literal key and not "..".
    // A key of 128 characters still passes and one of 129 is refused, as are empty keys and those
    // with a dot, "#", "$", brackets or control characters.
    std::vector<Case> cases = {
        {"users/abc/Shared ID", "/v1/db/users/abc/Shared%20ID"},
        {"users/a?orderBy=x&b", "/v1/db/users/a%3ForderBy%3Dx%26b"},
        {"users/%2e%2e", "/v1/db/users/%252e%252e"},
        {"users/gr\xC3\xBCn", "/v1/db/users/gr%C3%BCn"},
        {"users/" + std::string(128, 'k'), "/v1/db/users/" + std::string(128, 'k')},
        {"users/" + std::string(129, 'k'), ""},
        {"", ""},
        {"users/", ""},
        {"/users", ""},
        {"users//x", ""},
        {"users/a.b", ""},
        {"users/..", ""},
        {"users/a#b", ""},
        {"users/$x", ""},
        {"users/[0]", ""},
        {"users/a\nb", ""},
        {"users/a\x7F", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new device for each path keeps the request of one case out of the count of the next.
        SignedInDevice device;
        auto write = device.Finish(device.Database().Set(c.path, 1));
        if (c.target.empty()) {
            EXPECT_NE(write->error().find("invalid database path"), std::string::npos) << write->error();
            EXPECT_TRUE(device.transport->sent.empty());
        } else {
            EXPECT_TRUE(write->ok()) << write->error();
            ASSERT_EQ(device.transport->sent.size(), 1u);
            EXPECT_EQ(device.transport->sent[0].target, c.target);
        }
    }
}

TEST(ProtocolDatabase, QueriesCarryOrderLimitAndStartOnTheWire) {
    SignedInDevice device;
    device.server.rest = [](const WireRequest& request) {
        if (request.target.find("count=1") != std::string::npos) return ScriptedTransport::Answer(200, {{"count", 3}});
        // The extra pair of braces makes "children" a list with one object in it; with one pair
        // less, nlohmann would build a plain object.
        return ScriptedTransport::Answer(200, {{"children", {{{"key", "b"}, {"value", {{"totaltrees", 2.5}}}}}}});
    };
    auto top = device.Finish(device.Database().QueryLimitToLast("users", "totaltrees", 5));
    auto rank = device.Finish(device.Database().QueryCountFrom("users", "totaltrees", 2.35, "u~1"));
    ASSERT_TRUE(top->ok());
    ASSERT_EQ(top->value().size(), 1u);
    EXPECT_EQ(top->value()[0].key, "b");
    EXPECT_EQ(rank->value(), 3);
    EXPECT_EQ(device.transport->Targets(),
              (std::vector<std::string>{"GET /v1/db/users?orderBy=totaltrees&limitToLast=5",
                                        "GET /v1/db/users?orderBy=totaltrees&startAtValue=2.35&startAtKey=u~1&count=1"}));

    device.transport->sent.clear();
    // A limit of 0, a start value that is not a number and a start key with a slash all fail
    // before a request is made, yet still come back as pending results that complete.
    EXPECT_FALSE(device.Finish(device.Database().QueryLimitToLast("users", "totaltrees", 0))->ok());
    EXPECT_FALSE(device.Finish(device.Database().QueryCountFrom("users", "totaltrees", std::nan(""), "u"))->ok());
    EXPECT_FALSE(device.Finish(device.Database().QueryCountFrom("users", "totaltrees", 1, "u/x"))->ok());
    EXPECT_TRUE(device.transport->sent.empty());
}

// One number node on a server where a rival device writes first the given number of times.
struct ContestedNode {
    nlohmann::json value = 5;
    int version = 1;
    int rivalWrites = 0;
    int writes = 0;

    nlohmann::json Node() const { return {{"value", value}, {"etag", "v" + std::to_string(version)}}; }

    // Works as compare-and-swap: a write counts only if its if-match header names the current
    // version. The rival moves first, so the version that the caller read is already stale when it
    // is compared. With one rival write, value 5 at v1 becomes 15 at v2, the caller's v1 is
    // answered with 409, 15 and v2, and its next attempt stores 16 at v3.
    WireResponse operator()(const WireRequest& request) {
        if (request.method == "GET") return ScriptedTransport::Answer(200, Node());
        ++writes;
        if (rivalWrites > 0) {
            --rivalWrites;
            value = value.get<int>() + 10;
            ++version;
        }
        if (request.headers.at("if-match") != "v" + std::to_string(version)) {
            nlohmann::json conflict = Node();
            // The conflict answer also carries the current value and etag, so the caller can try
            // again without another GET.
            conflict["error"] = {{"code", "conflict"}, {"message", "stale"}};
            return ScriptedTransport::Answer(409, conflict);
        }
        value = nlohmann::json::parse(request.body)["value"];
        ++version;
        return ScriptedTransport::Answer(200, {{"etag", "v" + std::to_string(version)}});
    }
};

TEST(ProtocolDatabase, TransactionRetriesOnEachConflictWithTheNodeItGotBackUpTo25Times) {
    struct Case {
        int rivalWrites;
        bool committed;
    };
    // One first attempt and 25 retries make 26 writes at most. With 25 rival writes the 26th
    // attempt succeeds; with 26 it meets a conflict too and the transaction ends in an error.
    for (const Case& c : {Case{0, true}, Case{3, true}, Case{25, true}, Case{26, false}}) {
        SCOPED_TRACE(c.rivalWrites);
        SignedInDevice device;
        ContestedNode node;
        node.rivalWrites = c.rivalWrites;
        device.server.rest = std::ref(node);
        std::vector<int> seen;
        // Runs once per attempt, so it must compute from the value it is given and not from an
        // earlier one; seen records those values.
        auto addOne = [&](const nlohmann::json& current) {
            seen.push_back(current.get<int>());
            return std::optional<nlohmann::json>(current.get<int>() + 1);
        };
        auto result = device.Finish(device.Database().RunTransaction("users/u1/Boost", addOne));
        // Finish stops after 200 polls, so a transaction that never ends would come back here not
        // done.
        ASSERT_TRUE(result->done());
        EXPECT_EQ(node.writes, std::min(c.rivalWrites, 25) + 1);
        if (c.committed) {
            ASSERT_TRUE(result->ok()) << result->error();
            EXPECT_TRUE(result->value().committed);
            // Each rival write adds 10 and the transaction adds 1 once: three rival writes give 5
            // + 30 + 1 = 36.
            EXPECT_EQ(node.value, 5 + 10 * c.rivalWrites + 1);
            EXPECT_EQ(seen.back(), 5 + 10 * c.rivalWrites) << "the last attempt ran over the rival's value";
        } else {
            EXPECT_EQ(result->error(), "conflict: the transaction gave up after 25 retries");
            EXPECT_EQ(node.value, 5 + 10 * 26) << "nothing of ours was written";
        }
    }
}

TEST(ProtocolDatabase, AbortedTransactionWritesNothingAndReportsTheCurrentValue) {
    SignedInDevice device;
    ContestedNode node;
    node.value = nullptr;
    device.server.rest = std::ref(node);
    auto onlyExisting = [](const nlohmann::json& current) {
        // Returning no value is how the update function aborts. That is a successful result with
        // committed false, not an error.
        return current.is_null() ? std::nullopt : std::optional<nlohmann::json>(current.get<int>() + 1);
    };
    auto result = device.Finish(device.Database().RunTransaction("users/nobody/Boost", onlyExisting));
    ASSERT_TRUE(result->ok());
    EXPECT_FALSE(result->value().committed);
    EXPECT_TRUE(result->value().value.is_null());
    EXPECT_EQ(node.writes, 0);
}

TEST(ProtocolDatabase, AnIncrementCarriesItsIdOnTheWireAndABadIdNeverLeaves) {
    SignedInDevice device;
    std::vector<nlohmann::json> bodies;
    device.server.rest = [&](const WireRequest& request) {
        bodies.push_back(nlohmann::json::parse(request.body));
        return ScriptedTransport::Answer(200, {{"before", 1}, {"after", 4}});
    };
    ASSERT_TRUE(device.Finish(device.Database().Increment("Trees/treecount", 3, "a-1_B"))->ok());
    ASSERT_TRUE(device.Finish(device.Database().Increment("Trees/treecount", 3))->ok());
    for (const std::string& bad : {std::string("a b"), std::string("a/b"), std::string(65, 'x')}) {
        EXPECT_FALSE(device.Finish(device.Database().Increment("Trees/treecount", 3, bad))->ok()) << bad;
    }
    // Two bodies for five calls: the ids with a space, with a slash and of 65 characters sent
    // nothing. Without an id the field is left out of the body altogether.
    EXPECT_EQ(bodies, (std::vector<nlohmann::json>{{{"by", 3}, {"id", "a-1_B"}}, {{"by", 3}}}));
}

TEST(ProtocolDatabase, MalformedAnswersBecomeErrors) {
    struct Case {
        std::string name;
        nlohmann::json answer;
        std::function<std::string(RealtimeDatabase&, ScriptedBackend&)> run;  // the call's error
    };
    auto get = [](RealtimeDatabase& db, ScriptedBackend& d) { return d.Finish(db.Get("Trees/treecount"))->error(); };
    auto increment = [](RealtimeDatabase& db, ScriptedBackend& d) { return d.Finish(db.Increment("Trees/treecount", 3))->error(); };
    auto top = [](RealtimeDatabase& db, ScriptedBackend& d) { return d.Finish(db.QueryLimitToLast("users", "totaltrees", 5))->error(); };
    auto count = [](RealtimeDatabase& db, ScriptedBackend& d) { return d.Finish(db.QueryCountFrom("users", "totaltrees", 1, "u"))->error(); };
    // The server answers each of these with status 200, so only the shape of the body can make the
    // call fail.
    std::vector<Case> cases = {
        {"read without etag", {{"value", 4}}, get},
        {"increment as text", {{"before", "4"}, {"after", "7"}}, increment},
        {"increment as fraction", {{"before", 4.5}, {"after", 7.5}}, increment},
        {"children not a list", {{"children", {{"key", "a"}}}}, top},
        {"child without key", {{"children", {{{"value", 1}}}}}, top},
        {"count missing", {{"total", 3}}, count},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInDevice device;
        device.server.rest = [&](const WireRequest&) { return ScriptedTransport::Answer(200, c.answer); };
        // rfind with position 0 looks for the prefix at the start only, so the text after it is
        // free to differ between cases.
        EXPECT_EQ(c.run(device.Database(), device).rfind("bad answer from the backend", 0), 0u);
    }
}

}  // namespace
