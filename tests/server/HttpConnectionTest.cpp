/*
 * Starts a real server process and talks to it over raw sockets, to check what happens below the
 * level of single requests: where one request ends and the next begins, how many connections an
 * address may hold, and when a quiet or slow one is closed. A test passes command-line limits that
 * bring the rule it checks within reach and keep the others away. A health request serves as the
 * probe, since an answer of 200 shows that a connection is open and in step. The address counter
 * is also tested by itself, without a process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "server/HttpTestClient.h"
#include "server/RawConnection.h"
#include "server/ServerProcess.h"
#include "server/TestDatabase.h"
#include "server/core/ClientAddress.h"
#include "server/http/AddressCounter.h"

namespace qf::server::test {
namespace {

// How long a test waits at most for something the server should do much sooner.
constexpr int kPatienceMs = 20000;

// A quillfern-server process on a fresh SQLite database with the given HTTP limits.
class HttpConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        std::string skip;
        db = TestDatabase::Create(Storage::Sqlite, &skip);
        // Skipping in SetUp keeps the test body from running, so the tests can use db without
        // checking it.
        if (!db) GTEST_SKIP() << skip;
    }

    // The rate limit per address is raised because a test's requests come from one or two loopback
    // addresses and would otherwise share a small allowance. extra goes after these arguments. The
    // port is checked with EXPECT, as ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--db",     db->Url(), "--data-dir", db->Dir(), "--rate-limit-address",
                                         "100000000"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ServerProcess>(args);
        EXPECT_GT(server->Port(), 0);
        return server;
    }

    std::unique_ptr<TestDatabase> db;
};

// A complete request: the empty line ends the header, and it needs neither a body nor a sign-in.
const std::string kHealth = "GET /v1/health HTTP/1.1\r\nHost: t\r\n\r\n";

TEST_F(HttpConnectionTest, AmbiguousFramingIsRefusedAndClosedWhileClearFramingIsServed) {
    auto server = Start();
    struct Case {
        const char* what;
        std::string framing;  // header lines of a POST whose body is {} (two bytes)
        std::string body;
        bool refused;
    };
    // A request is refused when two readers could disagree about where its body ends, even if the
    // two lengths are equal. In the chunked bodies, 2 is the size of the chunk, {} its two bytes,
    // and the chunk of size 0 marks the end.
    std::vector<Case> cases = {
        {"two equal Content-Length", "Content-Length: 2\r\nContent-Length: 2\r\n", "{}", true},
        {"two different Content-Length", "Content-Length: 2\r\nContent-Length: 30\r\n", "{}", true},
        {"a list as Content-Length", "Content-Length: 2, 2\r\n", "{}", true},
        {"Transfer-Encoding before Content-Length", "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n",
         "2\r\n{}\r\n0\r\n\r\n", true},
        {"Content-Length before Transfer-Encoding", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n",
         "2\r\n{}\r\n0\r\n\r\n", true},
        {"a coding that does not end in chunked", "Transfer-Encoding: gzip\r\n", "{}", true},
        {"chunked named twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n",
         true},
        {"one Content-Length", "Content-Length: 2\r\n", "{}", false},
        {"chunked alone", "Transfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own connection, because a refused one is closed.
        RawConnection connection(server->Port());
        ASSERT_TRUE(connection.Open());
        // A link needs a signed-in caller: a request read as framed gets 401, a refused one 400.
        connection.Send("POST /v1/links HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" + c.framing +
                        "\r\n" + c.body);
        std::string answer;
        int status = connection.ReadAnswer(&answer);
        if (c.refused) {
            EXPECT_EQ(status, 400) << answer;
            EXPECT_NE(answer.find("\"bad_request\""), std::string::npos) << answer;
            // When the end of the body is in doubt, so is the start of the next request, and
            // leftover bytes could be read as one. Closing is the way out.
            EXPECT_TRUE(connection.ClosedByServer(kPatienceMs));
        } else {
            EXPECT_EQ(status, 401) << answer;
            // A second request on the same connection gets 200 only if the server took exactly the
            // bytes of the first; one byte too many or too few would spoil its request line.
            connection.Send(kHealth);
            EXPECT_EQ(connection.ReadAnswer(), 200) << "the connection goes on after a clearly framed request";
        }
    }
}

TEST_F(HttpConnectionTest, ARequestIsReadAlikeWhereverItsBytesAreCutAndRequestsSentTogetherAreAnsweredInOrder) {
    auto server = Start();
    const std::string head = "POST /v1/links HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n";
    const std::string plain = head + "Content-Length: 2\r\n\r\n{}";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n";
    const std::string ambiguous = head + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}";
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // sent apart, each after the server has read the one before
        std::vector<int> statuses;        // the answers, in order
    };
    // Splits text at the given offsets, which must be in rising order: {10, 40} gives bytes 0 to
    // 9, 10 to 39, and the rest. Joined again, the pieces are the same request.
    auto cut = [](const std::string& text, std::vector<size_t> at) {
        std::vector<std::string> pieces;
        size_t from = 0;
        for (size_t to : at) {
            pieces.push_back(text.substr(from, to - from));
            from = to;
        }
        pieces.push_back(text.substr(from));
        return pieces;
    };
    // The offset of the first body byte: the search finds the empty line and 4 steps over its
    // \r\n\r\n. bodyAt - 2 therefore cuts that line break in half, and bodyAt + 1 falls between
    // the two bytes of the body.
    size_t bodyAt = plain.find("\r\n\r\n") + 4;
    // chunkAt + 4 splits the chunk's data: "2\r\n" takes three bytes and '{' the fourth.
    size_t chunkAt = chunked.find("\r\n\r\n") + 4;
    // A link needs a signed-in caller: a request read whole gets 401.
    std::vector<Case> cases = {
        {"whole", {plain}, {401}},
        {"cut inside the header", cut(plain, {10, 40}), {401}},
        {"cut at the end of the header", cut(plain, {bodyAt}), {401}},
        {"cut inside the header's last line break", cut(plain, {bodyAt - 2}), {401}},
        {"cut inside the body", cut(plain, {bodyAt + 1}), {401}},
        {"chunked, cut inside a chunk and before the last", cut(chunked, {chunkAt + 4, chunkAt + 9}), {401}},
        {"two requests in one send", {plain + kHealth}, {401, 200}},
        {"the second request's head arriving with the first's body", cut(plain + kHealth, {bodyAt}), {401, 200}},
        {"three in one send, the middle one chunked", {plain + chunked + kHealth}, {401, 401, 200}},
        {"ambiguous framing cut at the end of its header", cut(ambiguous, {bodyAt + 20}), {400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection(server->Port());
        ASSERT_TRUE(connection.Open());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            // The pause lets the server read one piece before the next arrives; sent back to back,
            // they could reach it in a single read and the cut would test nothing.
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_TRUE(connection.Send(c.pieces[i]));
        }
        // The answers are read after the last piece is sent, so requests sent together must be
        // answered in the order they came.
        for (int expected : c.statuses) {
            std::string answer;
            EXPECT_EQ(connection.ReadAnswer(&answer), expected) << answer;
        }
        // After a 400 the connection is closed, so the probe is sent just where the framing was
        // clear.
        if (c.statuses.back() != 400) {
            connection.Send(kHealth);
            EXPECT_EQ(connection.ReadAnswer(), 200) << "the connection goes on";
        }
    }
}

TEST(AddressCounter, CountsEveryDeviceOfAnIpv6SlashSixtyFourAgainstOneCap) {
    // With a cap of 2, ::1 and ::77 fill the places of the network 2001:db8:1:2, and a third
    // address there is refused. 2001:db8:1:3 is another /64 with its own count.
    AddressCounter counter(2);
    std::string home = ClientAddress::Key("2001:db8:1:2::1");
    EXPECT_TRUE(counter.TryAdd(home));
    EXPECT_TRUE(counter.TryAdd(ClientAddress::Key("2001:db8:1:2::77")));
    EXPECT_FALSE(counter.TryAdd(ClientAddress::Key("2001:db8:1:2:abcd::1"))) << "a third device of the same /64";
    EXPECT_TRUE(counter.TryAdd(ClientAddress::Key("2001:db8:1:3::1")));
    counter.Remove(home);
    // 2 - 1 = 1, so the refused third address was not counted. Otherwise a caller that is turned
    // away would use up a place it never releases.
    EXPECT_EQ(counter.Count(home), 1);
    EXPECT_TRUE(counter.TryAdd(home));
}

TEST_F(HttpConnectionTest, ConnectionsBeyondTheCapOfOneAddressAreTurnedAway) {
    auto server = Start({"--max-connections-per-address", "3"});
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->Port(), "127.0.0.5"));
        ASSERT_TRUE(held.back()->Open());
        // Reading an answer on each connection makes sure the server has admitted it before the
        // next is opened; a connection can be open on this side before the server has counted it.
        held.back()->Send(kHealth);
        EXPECT_EQ(held.back()->ReadAnswer(), 200);
    }
    RawConnection fourth(server->Port(), "127.0.0.5");
    fourth.Send(kHealth);
    std::string answer;
    // The fourth gets a proper HTTP answer with a retry-after header before the close, so a client
    // can tell the cap from a broken connection.
    EXPECT_EQ(fourth.ReadAnswer(&answer), 429);
    EXPECT_NE(answer.find("too many connections"), std::string::npos) << answer;
    EXPECT_NE(answer.find("retry-after"), std::string::npos) << answer;
    EXPECT_TRUE(fourth.ClosedByServer(kPatienceMs));

    RawConnection neighbour(server->Port(), "127.0.0.6");
    neighbour.Send(kHealth);
    EXPECT_EQ(neighbour.ReadAnswer(), 200) << "another address has its own count";
    for (auto& connection : held) {
        connection->Send(kHealth);
        EXPECT_EQ(connection->ReadAnswer(), 200) << "the admitted connections are still served";
    }

    // Once one of the three is gone its place is free again (the server learns of the close shortly).
    held.pop_back();
    int status = 0;
    // Tries up to 200 times with 50 ms between, about ten seconds of pauses, and stops at the
    // first 200.
    for (int attempt = 0; attempt < 200 && status != 200; ++attempt) {
        RawConnection again(server->Port(), "127.0.0.5");
        again.Send(kHealth);
        status = again.ReadAnswer();
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
}

TEST_F(HttpConnectionTest, AHeaderSentSlowlyIsClosedAtTheHeaderTimeoutAndOthersAreServed) {
    // The idle limit is set far away at 600 seconds, so a close here can come from the header
    // limit.
    auto server = Start({"--header-timeout", "1", "--idle-timeout", "600"});
    RawConnection slow(server->Port());
    // There is no empty line at the end, so this header stays unfinished.
    ASSERT_TRUE(slow.Send("GET /v1/health HTTP/1.1\r\nHost: t\r\n"));
    // One more header line every 100 ms, as a slowloris client keeps a connection from timing out on silence.
    bool closed = false;
    // 20000 / 100 gives 200 rounds of up to 100 ms each, about 20 seconds against a limit of one.
    // A failed send counts as closed too, since the server may hang up between two lines.
    for (int line = 0; line < kPatienceMs / 100 && !closed; ++line) {
        closed = !slow.Send("X-Slow-" + std::to_string(line) + ": 1\r\n") || slow.ClosedByServer(100);
    }
    EXPECT_TRUE(closed) << "the header never ended and the server kept waiting";

    RawConnection fresh(server->Port());
    fresh.Send(kHealth);
    EXPECT_EQ(fresh.ReadAnswer(), 200);
}

TEST_F(HttpConnectionTest, AKeptAliveConnectionIsClosedWhenIdleButNotWhileItIsUsed) {
    // The limits are the other way round from the test above, so here it is the idle limit that
    // closes.
    auto server = Start({"--idle-timeout", "1", "--header-timeout", "600"});
    RawConnection busy(server->Port());
    // Requests 300 ms apart, well past the idle time-out in all: each gap is shorter than it.
    for (int i = 0; i < 8; ++i) {
        // Eight gaps of 300 ms make 2400 ms, over twice the idle limit of one second. A limit
        // counted from the start of the connection would fail partway through this loop.
        ASSERT_TRUE(busy.Send(kHealth));
        ASSERT_EQ(busy.ReadAnswer(), 200) << "request " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(busy.ClosedByServer(kPatienceMs)) << "an idle connection stays open";

    // The idle limit also covers a connection before its first request: with the header limit at
    // 600 seconds, nothing else would close this one in time.
    RawConnection silent(server->Port());
    EXPECT_TRUE(silent.ClosedByServer(kPatienceMs)) << "a connection that never sends stays open";
}

TEST_F(HttpConnectionTest, ManyIdleKeptAliveConnectionsLeaveRoomForAFreshRequest) {
    // 200 files are held back for what else this process opens. A limit of 1024 gives 824
    // connections and the test runs; a limit of 700 gives 500 and it is skipped, as so few would
    // prove little.
    long limit = RawConnection::RaiseFileLimit();
    // Far more connections than a thread-per-connection server with a few hundred threads can hold.
    const int connections = static_cast<int>(std::min(1500L, limit - 200));
    if (connections < 600) GTEST_SKIP() << "this process may open only " << limit << " files";
    // Both limits are out of reach, so the server has no ground to refuse or close one of these
    // connections.
    auto server = Start({"--max-connections-per-address", "100000", "--idle-timeout", "600"});
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < connections; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(idle.back()->Open()) << "connection " << i;
        idle.back()->Send(kHealth);
        // The answer shows that the server has really taken on the connection, which then stays
        // open without a request in progress.
        ASSERT_EQ(idle.back()->ReadAnswer(), 200) << "connection " << i;
    }
    HttpTestClient fresh(server->Port());
    EXPECT_FALSE(fresh.SignIn().empty()) << fresh.lastError;
    EXPECT_EQ(fresh.Send("GET", "/v1/health").first, 200);
    // Serving the new request is not enough: the server could have made room by dropping idle
    // connections, so each one must still be open.
    int stillOpen = static_cast<int>(std::count_if(idle.begin(), idle.end(), [](auto& c) { return c->StillOpen(); }));
    EXPECT_EQ(stillOpen, connections) << "the fresh request was served only once idle ones were dropped";
}

}  // namespace
}  // namespace qf::server::test
