/*
 * Checks long polling for push messages against a server process: a request with a wait parameter
 * is held until a message for its device arrives or the time runs out. Device signs a player in,
 * registers the push token and opens the raw connection; Poll writes the request, and Send queues
 * a message through the operator command in another process. Sending and reading are separate
 * steps on the raw connection, so a test can act while its poll is held. The last case goes
 * through the game's own HTTP backend.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/backend/Backend.h"
#include "platform/net/HttpBackend.h"
#include "server/HttpTestClient.h"
#include "server/RawConnection.h"
#include "server/ServerProcess.h"
#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// A device signed in on a quillfern-server process, with a registered push token.
class PushWaitTest : public testing::TestWithParam<Storage> {
protected:
    void SetUp() override {
        std::string skip;
        db = TestDatabase::Create(GetParam(), &skip);
        if (!db) GTEST_SKIP() << skip;
        // Started only once the database exists, and anew for each test, so a case may stop its
        // server.
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--db", db->Url(), "--data-dir", db->Dir()});
        ASSERT_GT(server->Port(), 0);
    }

    // A signed-in player's raw connection, its token registered as device.
    std::unique_ptr<RawConnection> Device(const std::string& device) {
        HttpTestClient client(server->Port());
        EXPECT_FALSE(client.SignIn().empty()) << client.lastError;
        // Overwritten by each call, so a test with two devices has to copy the first value before
        // it asks for the second.
        authorization = "Authorization: Bearer " + client.token + "\r\n";
        EXPECT_EQ(client.Send("POST", "/v1/push/register", json{{"token", device}}).first, 200);
        return std::make_unique<RawConnection>(server->Port());
    }

    // Carries the authorization of the latest Device call, whatever device is named here.
    std::string Poll(const std::string& device, int wait) const {
        return "GET /v1/push/messages?token=" + device + "&wait=" + std::to_string(wait) + " HTTP/1.1\r\nHost: t\r\n" +
               authorization + "\r\n";
    }

    // The message is queued by a separate process, so the server has to find out about it through
    // the shared database while it holds a poll.
    void Send(const std::string& device, const std::string& body) const {
        std::string out;
        std::vector<std::string> args = {"--db", db->Url(), "--data-dir", db->Dir(), "push", "send",    "--from",
                                         "Ops",  "--title", "T",          "--body",  body,   "--token", device};
        ASSERT_EQ(ServerProcess::RunToEnd(args, &out), 0) << out;
    }

    // Skips the four characters of the blank line that ends the headers, so the answer must
    // contain its whole header.
    static json Body(const std::string& answer) {
        return json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ServerProcess> server;
    std::string authorization;
};

TEST_P(PushWaitTest, AWaitingPollIsAnsweredWithTheMessageQueuedWhileItWaits) {
    auto device = Device("device-w");
    std::string answer;
    ASSERT_TRUE(device->Send(Poll("device-w", 1)));
    ASSERT_EQ(device->ReadAnswer(&answer), 200) << answer;
    EXPECT_EQ(Body(answer)["messages"], json::array()) << "a wait with nothing queued ends empty";
    // The header announces the longest wait on offer, in line with 61 being refused as malformed
    // below.
    EXPECT_NE(answer.find("x-push-wait: 60"), std::string::npos) << answer;

    // The poll is on its way before the message exists: only a held poll can carry it back.
    ASSERT_TRUE(device->Send(Poll("device-w", 30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Send("device-w", "Spin!");
    ASSERT_EQ(device->ReadAnswer(&answer), 200) << answer;
    json messages = Body(answer)["messages"];
    ASSERT_EQ(messages.size(), 1u) << answer;
    EXPECT_EQ(messages[0]["body"], "Spin!");

    // A wait of 0 asks for an immediate answer, so a message left in the queue would show up here
    // a second time.
    ASSERT_TRUE(device->Send(Poll("device-w", 0)));
    ASSERT_EQ(device->ReadAnswer(&answer), 200) << "the connection goes on after a held poll";
    EXPECT_EQ(Body(answer)["messages"], json::array()) << "a delivered message comes once";
}

TEST_P(PushWaitTest, AMessageForAnotherDeviceDoesNotEndTheWaitEarly) {
    auto bystander = Device("device-b");
    // Kept aside because the next Device call replaces the fixture's authorization; this also
    // explains why the bystander's request is spelled out instead of coming from Poll.
    std::string bystanderAuthorization = authorization;
    auto target = Device("device-t");
    ASSERT_TRUE(bystander->Send("GET /v1/push/messages?token=device-b&wait=30 HTTP/1.1\r\nHost: t\r\n" +
                                bystanderAuthorization + "\r\n"));
    ASSERT_TRUE(target->Send(Poll("device-t", 30)));
    // Gives both polls time to reach the server and be held before the first message is queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Send("device-t", "for the target");
    std::string answer;
    ASSERT_EQ(target->ReadAnswer(&answer), 200) << answer;
    EXPECT_EQ(Body(answer)["messages"][0]["body"], "for the target");
    Send("device-b", "for the bystander");
    ASSERT_EQ(bystander->ReadAnswer(&answer), 200) << answer;
    // Had the target's message ended this wait early, the answer would already have been an empty
    // list and the size check would fail.
    json messages = Body(answer)["messages"];
    ASSERT_EQ(messages.size(), 1u) << "the bystander's wait ended only with its own message: " << answer;
    EXPECT_EQ(messages[0]["body"], "for the bystander");
}

TEST_P(PushWaitTest, AMalformedWaitIsRefused) {
    auto device = Device("device-m");
    // Valid waits are whole seconds from 0 to 60: 61 and -1 lie just outside, while soon and 1.5
    // are no whole numbers.
    for (const char* wait : {"61", "-1", "soon", "1.5", ""}) {
        SCOPED_TRACE(wait);
        std::string answer;
        device->Send("GET /v1/push/messages?token=device-m&wait=" + std::string(wait) + " HTTP/1.1\r\nHost: t\r\n" +
                     authorization + "\r\n");
        EXPECT_EQ(device->ReadAnswer(&answer), 400) << answer;
    }
}

TEST_P(PushWaitTest, StoppingAnswersWaitingPollsAndExitsCleanly) {
    auto device = Device("device-s");
    ASSERT_TRUE(device->Send(Poll("device-s", 60)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The poll still has most of its 60 seconds left, so a server that waited for it to run out
    // would be slow to stop.
    int status = server->StopWith(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string answer;
    // The process has already ended, so this reads an answer that it sent before exiting and that
    // was waiting in the socket.
    EXPECT_EQ(device->ReadAnswer(&answer, 1), 200) << "the waiting poll was answered before the exit";
    EXPECT_EQ(Body(answer)["messages"], json::array());
}

// Connects the game's backend to the server and drives it by frames, as the game would: sign in,
// receive a push token, let the waiting ask begin, then queue a message for that token.
TEST_P(PushWaitTest, TheGameReceivesAPushThroughItsWaitingAskLongBeforeItsNextPoll) {
    std::string folder = db->Dir() + "/game";
    std::filesystem::create_directories(folder);
    BackendOptions options;
    // An hour between plain asks: a message within the test can only come through a waiting ask.
    options.pushPollSeconds = 3600;
    options.requestTimeoutSeconds = 20;
    std::string error;
    auto game = MakeHttpBackend("http://127.0.0.1:" + std::to_string(server->Port()), folder, options, &error);
    ASSERT_TRUE(game) << error;
    std::string token;
    std::vector<PushMessage> arrived;
    auto tokens = game->Push().OnTokenReceived([&](const std::string& t) { token = t; });
    auto messages = game->Push().OnMessageReceived([&](const PushMessage& m) { arrived.push_back(m); });
    auto signIn = game->Auth().SignInAnonymously();
    // Stands in for the game's frame loop, polling about every 5 ms until done holds or patience
    // runs out. The last call to done lets a condition count that came true in the final frame.
    auto frameUntil = [&](const std::function<bool()>& done, std::chrono::milliseconds patience) {
        auto giveUp = std::chrono::steady_clock::now() + patience;
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            game->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    // The callbacks fill token and arrived while frames run, so nothing can be expected of them
    // without polling.
    ASSERT_TRUE(frameUntil([&] { return !token.empty(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(signIn->ok()) << signIn->error();
    // Past the first plain ask and the pause before the first waiting one.
    frameUntil([] { return false; }, std::chrono::milliseconds(1500));
    // The held ask blocks neither the frames nor the game's other requests.
    auto world = game->Database().Get("Trees/treecount");
    // Runs while the waiting ask is open, so a backend that sent its requests strictly one after
    // another could be stuck behind that ask.
    ASSERT_TRUE(frameUntil([&] { return world->done(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(world->ok()) << world->error();
    Send(token, "Your spin waits");
    // Thirty seconds of patience are far less than the 3600 between plain asks, so an arrival in
    // time proves the waiting ask delivered it.
    ASSERT_TRUE(frameUntil([&] { return !arrived.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(arrived[0].body, "Your spin waits");
}

QF_STORAGE_SUITE(PushWaitTest);

}  // namespace
}  // namespace qf::server::test
