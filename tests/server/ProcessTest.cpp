/*
 * Runs the server as a process of its own and checks what only shows across process boundaries:
 * exact totals under parallel load, acknowledged writes after a kill, operator commands beside a
 * running server, HTTPS and the help text. A ProcessTest case gets its database in SetUp and hands
 * the same URL and data directory to each server and command it starts, so these share state
 * through the database. A server's port is checked before any client connects to it.
 */
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "server/HttpTestClient.h"
#include "server/ServerProcess.h"
#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

using Client = HttpTestClient;

class ProcessTest : public testing::TestWithParam<Storage> {
protected:
    void SetUp() override {
        std::string skip;
        db = TestDatabase::Create(GetParam(), &skip);
        // Skipping in SetUp also keeps the test body from running, so the cases may use db without
        // a check.
        if (!db) GTEST_SKIP() << skip;
    }

    std::vector<std::string> Args(std::vector<std::string> extra = {}) {
        // All clients come from one loopback address and add trees as fast as they can, so both
        // limits are set far above the load; otherwise refusals would spoil the totals.
        std::vector<std::string> args = {"--db", db->Url(), "--data-dir", db->Dir(), "--pool", "16",
                                         "--rate-limit-address", "100000000", "--tree-growth-burst", "1000000"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_P(ProcessTest, SixtyFourClientsOnTwoServersAddUpExactly) {
    // Several servers share a PostgreSQL database; a SQLite file has one writer at a time, so there one
    // server takes both halves of the clients.
    ServerProcess a(Args());
    // Stays null on SQLite, where b then refers to the same server as a.
    std::unique_ptr<ServerProcess> second;
    if (GetParam() == Storage::Postgres) second = std::make_unique<ServerProcess>(Args());
    ServerProcess& b = second ? *second : a;
    ASSERT_GT(a.Port(), 0);
    ASSERT_GT(b.Port(), 0);
    constexpr int kClients = 64, kAdds = 1000;
    // Counts failures over all threads, but only the first is reported, as one broken server could
    // otherwise print up to 64,000 messages.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // c is captured by value because the loop changes it while the thread runs; the other
        // locals are shared by reference and live until the join.
        threads.emplace_back([&, c] {
            // Signed in on one server, writing through the other: tokens and state are shared.
            Client signin(c % 2 ? a.Port() : b.Port());
            Client client(c % 2 ? b.Port() : a.Port());
            std::string uid = signin.SignIn();
            if (uid.empty()) {
                if (failures++ == 0) ADD_FAILURE() << "sign-in failed: " << signin.lastError;
                return;
            }
            client.token = signin.token;
            // A player adds to the world total the whole trees its own count has grown by.
            client.Send("PUT", "/v1/db/users/" + uid + "/totaltrees", json{{"value", kAdds}});
            // The 1000 increments of one match the 1000 whole trees just written to the player's
            // own count.
            for (int i = 0; i < kAdds; ++i) {
                auto [status, answer] = client.Send("POST", "/v1/db/Trees/treecount:increment", json{{"by", 1}});
                if (status != 200) {
                    if (failures++ == 0) ADD_FAILURE() << "first failure: " << status << " " << answer;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    Client reader(a.Port());
    reader.SignIn();
    // 64 clients with 1000 increments each make 64,000. An update lost between threads or servers
    // would leave the total lower.
    EXPECT_EQ(reader.Send("GET", "/v1/db/Trees/treecount").second["value"], kClients * kAdds);
    EXPECT_EQ(a.StopWith(SIGTERM), 0);
    if (second) {
        EXPECT_EQ(second->StopWith(SIGTERM), 0);
    }
}

// Writers load a server until it is killed, then a second server on the same database is compared
// with what each writer saw confirmed.
TEST_P(ProcessTest, EveryAcknowledgedWriteSurvivesAKill) {
    auto server = std::make_unique<ServerProcess>(Args());
    ASSERT_GT(server->Port(), 0);
    constexpr int kWriters = 8;
    std::vector<std::string> uids(kWriters), tokens(kWriters);
    // Holds the highest value confirmed to each writer, while increments counts the confirmed
    // additions of all writers. Both are atomic because the main thread looks at the progress
    // during the load.
    std::vector<std::atomic<int>> acknowledged(kWriters);
    std::atomic<int> increments{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            Client client(server->Port());
            uids[w] = client.SignIn();
            tokens[w] = client.token;
            for (int i = 1; !stop && i < 1000000; ++i) {
                // The player's own count goes up before the world total, since the total may only
                // grow by what that count has gained.
                auto [status, _] = client.Send("PUT", "/v1/db/users/" + uids[w] + "/totaltrees", json{{"value", i}});
                // After the kill the connection fails with status 0, which ends this writer's
                // loop.
                if (status != 200) break;
                // Recorded only after a 200, so the number never runs ahead of what the server
                // confirmed.
                acknowledged[w] = i;
                if (client.Send("POST", "/v1/db/Trees/treecount:increment", json{{"by", 1}}).first != 200) break;
                ++increments;
            }
        });
    }
    // Kill in the middle of the load, once every writer has had writes acknowledged.
    auto everyoneWrote = [&] {
        return std::all_of(acknowledged.begin(), acknowledged.end(), [](const auto& a) { return a >= 20; });
    };
    // Polls every 5 ms for at least a minute before giving up.
    for (int wait = 0; wait < 12000 && !everyoneWrote(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(everyoneWrote());
    // SIGKILL cannot be caught, so the server gets no chance to finish or flush anything. The
    // check below confirms that it died of the signal and had not exited earlier by itself.
    int status = server->StopWith(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    stop = true;
    // The joins must come before the checks: uids and tokens are plain strings written by the
    // threads, and the counters are final only now.
    for (auto& t : threads) t.join();

    ServerProcess restarted(Args());
    ASSERT_GT(restarted.Port(), 0);
    for (int w = 0; w < kWriters; ++w) {
        Client client(restarted.Port());
        // The token dates from before the kill, so the restarted server also has to accept tokens
        // issued by its predecessor.
        client.token = tokens[w];
        json stored = client.Send("GET", "/v1/db/users/" + uids[w] + "/totaltrees").second["value"];
        ASSERT_TRUE(stored.is_number()) << stored;
        // The write in flight at the kill may or may not have landed; every acknowledged one has.
        EXPECT_GE(stored.get<int>(), acknowledged[w].load());
        // A writer sends one request at a time. With 57 confirmed and 58 in flight, the store may
        // hold 57 or 58, but nothing else.
        EXPECT_LE(stored.get<int>(), acknowledged[w].load() + 1);
    }
    Client reader(restarted.Port());
    reader.token = tokens[0];
    int total = reader.Send("GET", "/v1/db/Trees/treecount").second["value"];
    EXPECT_GE(total, increments.load());
    // Each of the 8 writers can have one increment that landed without its answer arriving, hence
    // the margin of kWriters.
    EXPECT_LE(total, increments.load() + kWriters);
}

TEST_P(ProcessTest, TermStopsGracefullyAndOperatorCommandsWork) {
    std::string out;
    // This local list hides the fixture's db, which is why the member is reached through this->db.
    std::vector<std::string> db = {"--db", this->db->Url(), "--data-dir", this->db->Dir()};
    // Runs one operator command to its end against the test's database, returns its exit code and
    // leaves its output alone in out.
    auto command = [&](std::vector<std::string> args) {
        out.clear();
        args.insert(args.begin(), db.begin(), db.end());
        return ServerProcess::RunToEnd(args, &out);
    };
    ASSERT_EQ(command({"config", "set", "TrustIcon", "Onetreeplanted"}), 0);
    ASSERT_EQ(command({"config", "list"}), 0);
    EXPECT_EQ(out, "TrustIcon=Onetreeplanted\n");
    EXPECT_EQ(command({"config", "set", "bad/key", "x"}), 2);

    ServerProcess server(Args());
    ASSERT_GT(server.Port(), 0);
    Client client(server.Port());
    client.SignIn();
    EXPECT_EQ(client.Send("GET", "/v1/config").second["parameters"]["TrustIcon"], "Onetreeplanted");
    client.Send("POST", "/v1/push/register", json{{"token", "device-1"}});
    client.Send("POST", "/v1/analytics", json{{"events", {{{"name", "RateUs"}, {"time", 1798027466}}}}});
    // The command names no token, so the message goes to the one registered device, as the count
    // in its output confirms. The running server then delivers what another process queued.
    ASSERT_EQ(command({"push", "send", "--from", "Quillfern", "--title", "Hi", "--body", "Spin!"}), 0);
    EXPECT_EQ(out, "queued 1 message(s)\n");
    EXPECT_EQ(client.Send("GET", "/v1/push/messages?token=device-1").second["messages"][0]["body"], "Spin!");
    ASSERT_EQ(command({"analytics", "report"}), 0);
    EXPECT_EQ(out, "2026-12-23 RateUs 1\n");

    // This is a raw wait status, so it is taken apart to tell a regular exit with code 0 from
    // death by the signal.
    int status = server.StopWith(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ServerTls, ServesHttpsWithTheGivenCertificate) {
    std::string skip;
    auto db = TestDatabase::Create(Storage::Sqlite, &skip);
    std::string cert = db->Dir() + "/cert.pem", key = db->Dir() + "/key.pem";
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                       " -out " + cert + " >/dev/null 2>&1";
    // The command writes a self-signed certificate and its key into the test's own directory.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a test certificate";
    ServerProcess server({"--db", db->Url(), "--data-dir", db->Dir(), "--tls-cert", cert, "--tls-key", key});
    ASSERT_GT(server.Port(), 0);
    httplib::SSLClient https("127.0.0.1", server.Port());
    // No authority vouches for a self-signed certificate, so verification would fail before a
    // request was sent.
    https.enable_server_certificate_verification(false);
    auto answer = https.Get("/v1/health");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    httplib::Client plain("127.0.0.1", server.Port());
    auto plainAnswer = plain.Get("/v1/health");
    // Plain HTTP on the TLS port may end without an answer or with an error status; either will
    // do, as long as it is not served.
    EXPECT_TRUE(!plainAnswer || plainAnswer->status != 200);
}

TEST(ServerCommandLine, HelpNamesTheOptions) {
    std::string out;
    EXPECT_EQ(ServerProcess::RunToEnd({"--help"}, &out), 0);
    for (const char* option : {"--listen", "--db", "--data-dir", "--tls-cert", "--tls-key", "--public-url", "config",
                               "analytics", "push"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
}

QF_STORAGE_SUITE(ProcessTest);

}  // namespace
}  // namespace qf::server::test
