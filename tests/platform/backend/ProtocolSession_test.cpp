/*
 * Follows a sign-in session of the protocol backend through its life: stored, restored, renewed,
 * lost, and kept out of the log. FakeAuthServer numbers its ID tokens "id-1", "id-2" and so on, so
 * the number in an authorization header tells which issue a request used. Two ScriptedBackend
 * objects with the same session file and the same server act as two runs of the program. Time
 * moves only when a test changes now, which decides whether a token counts as near its expiry.
 */
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "platform/backend/ScriptedBackend.h"

namespace {

// A file that cannot be opened gives an empty text, so a check that a secret is absent also holds
// when the file is gone.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Signs in anonymously on a fresh scripted backend that stores its session in file.
void SignInAnonymously(ScriptedBackend& device, FakeAuthServer& server) {
    device.transport->server = std::ref(server);
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on. The server is
    // held by reference, so it must outlive the device's requests.
    ASSERT_TRUE(device.Finish(device.backend->Auth().SignInAnonymously())->ok());
}

TEST(ProtocolSession, SignInIsStoredOwnerOnlyWithoutTheIdTokenAndRestoredByTheNextRun) {
    TempDir dir;
    FakeAuthServer server;
    {
        ScriptedBackend device(dir.File("session.json"));
        SignInAnonymously(device, server);
        EXPECT_EQ(device.backend->Auth().CurrentUser()->uid, "u1");
    }
    struct stat info {};
    ASSERT_EQ(stat(dir.File("session.json").c_str(), &info), 0);
    // st_mode also holds the file type; the mask keeps the permission bits, and 0600 lets only the
    // owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    std::string stored = ReadFile(dir.File("session.json"));
    EXPECT_NE(stored.find("refresh-u1"), std::string::npos);
    EXPECT_EQ(stored.find("id-1"), std::string::npos) << "the ID token lives in memory only";

    ScriptedBackend nextRun(dir.File("session.json"));
    nextRun.transport->server = std::ref(server);
    ASSERT_TRUE(nextRun.backend->Auth().CurrentUser().has_value()) << "restored before any request";
    EXPECT_EQ(nextRun.backend->Auth().CurrentUser()->uid, "u1");
    EXPECT_TRUE(nextRun.backend->Auth().CurrentUser()->anonymous);
    ASSERT_TRUE(nextRun.Finish(nextRun.backend->Database().Get("users/u1"))->ok());
    // The file holds only the refresh token, so the new run has to renew before its first read.
    // The server already issued "id-1" to the first run, which makes this one "id-2".
    EXPECT_EQ(nextRun.transport->Targets(), (std::vector<std::string>{"POST /v1/auth/refresh", "GET /v1/db/users/u1"}));
    EXPECT_EQ(nextRun.transport->sent.back().headers.at("authorization"), "Bearer id-2");
}

TEST(ProtocolSession, IdTokenIsRenewedOnlyWhenNearItsExpiry) {
    struct Case {
        double secondsLater;
        bool renewed;
    };
    // The token lives 3600 seconds. After 1000 seconds 2600 are left and it is used as it is;
    // after 3590 only 10 are left and it is renewed ahead of time; after 7200 it has long expired.
    for (const Case& c : {Case{1000, false}, Case{3590, true}, Case{7200, true}}) {
        SCOPED_TRACE(c.secondsLater);
        ScriptedBackend device;
        FakeAuthServer server;
        SignInAnonymously(device, server);
        device.transport->sent.clear();
        device.now += c.secondsLater;
        ASSERT_TRUE(device.Finish(device.backend->Database().Get("Trees/treecount"))->ok());
        // A renewal has to be the first request, because the read needs the new token in its
        // header.
        EXPECT_EQ(device.transport->sent.front().target == "/v1/auth/refresh", c.renewed);
        EXPECT_EQ(device.transport->sent.back().headers.at("authorization"), c.renewed ? "Bearer id-2" : "Bearer id-1");
    }
}

TEST(ProtocolSession, RejectedIdTokenIsRenewedAndTheRequestRetriedOnce) {
    ScriptedBackend device;
    FakeAuthServer server;
    SignInAnonymously(device, server);
    // By the device's clock the token is still good, so no renewal happens up front and only the
    // 401 answer can reveal the change.
    server.validTokens.clear();  // the server rotated its key
    device.transport->sent.clear();
    ASSERT_TRUE(device.Finish(device.backend->Database().Get("Trees/treecount"))->ok());
    EXPECT_EQ(device.transport->Targets(),
              (std::vector<std::string>{"GET /v1/db/Trees/treecount", "POST /v1/auth/refresh", "GET /v1/db/Trees/treecount"}));

    // A server that refuses even the fresh token gets one retry, not a loop.
    server.rest = [](const WireRequest&) { return ScriptedTransport::Error(401, "unauthenticated"); };
    device.transport->sent.clear();
    auto refused = device.Finish(device.backend->Database().Get("Trees/treecount"));
    EXPECT_EQ(refused->error(), "unauthenticated: refused by the test");
    EXPECT_EQ(device.transport->sent.size(), 3u);
    // A refused request does not sign the user out as long as the renewal itself succeeded.
    EXPECT_TRUE(device.backend->Auth().CurrentUser().has_value());
}

TEST(ProtocolSession, RequestsWaitingForATokenShareOneRenewal) {
    TempDir dir;
    FakeAuthServer server;
    {
        ScriptedBackend device(dir.File("session.json"));
        SignInAnonymously(device, server);
    }
    ScriptedBackend nextRun(dir.File("session.json"));
    nextRun.transport->server = std::ref(server);
    // All three calls start before the first poll, when the restored session has no ID token yet,
    // so each of them needs a renewal.
    auto first = nextRun.backend->Database().Get("users/u1/name");
    auto second = nextRun.backend->Database().Set("users/u1/name", "Fern");
    auto third = nextRun.backend->Config().FetchAll();
    nextRun.Frames(5);
    EXPECT_TRUE(first->ok());
    EXPECT_TRUE(second->ok());
    // Only completion is checked, because rest is not set and the default answer is a database
    // node without parameters.
    EXPECT_TRUE(third->done());
    int renewals = 0;
    for (const auto& target : nextRun.transport->Targets()) renewals += target == "POST /v1/auth/refresh";
    EXPECT_EQ(renewals, 1);
}

TEST(ProtocolSession, LosingTheAccountSignsOutHereAndInTheStoredSession) {
    struct Case {
        const char* name;
        std::function<bool(ScriptedBackend&, FakeAuthServer&)> lose;  // true when the failing call reports it
    };
    std::vector<Case> cases = {
        {"renewal refused",
         [](ScriptedBackend& device, FakeAuthServer& server) {
             server.refuseRenewal = true;
             // Brings the token to its expiry, so the read must renew first and meets the refusal.
             device.now += 3600;
             auto read = device.Finish(device.backend->Database().Get("users/u1"));
             return read->error().find("unauthenticated") != std::string::npos;
         }},
        {"account deleted",
         [](ScriptedBackend& device, FakeAuthServer&) { return device.Finish(device.backend->Auth().DeleteUser())->ok(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FakeAuthServer server;
        ScriptedBackend device(dir.File("session.json"));
        SignInAnonymously(device, server);
        int changes = 0;
        auto subscription = device.backend->Auth().OnStateChanged([&] { ++changes; });
        // Lets the listener's first report of the current state pass, then resets the count so
        // that it covers only the loss of the account.
        device.Frames(1);
        changes = 0;

        EXPECT_TRUE(c.lose(device, server));
        EXPECT_FALSE(device.backend->Auth().CurrentUser().has_value());
        EXPECT_EQ(changes, 1);
        // The device still exists here, so the stored session must be cleared at the sign-out
        // itself and not when the backend is destroyed.
        EXPECT_EQ(ReadFile(dir.File("session.json")).find("refresh-u1"), std::string::npos);
        ScriptedBackend nextRun(dir.File("session.json"));
        EXPECT_FALSE(nextRun.backend->Auth().CurrentUser().has_value());
    }
}

TEST(ProtocolSession, AnswersThatAreNotSessionsLeaveTheDeviceSignedOut) {
    struct Case {
        WireResponse answer;
        std::string error;
    };
    WireResponse notJson;
    notJson.status = 200;
    notJson.body = "<html>portal login</html>";
    WireResponse serverFault;
    serverFault.status = 502;
    WireResponse timedOut;
    timedOut.error = "Timeout was reached";
    // Starts from a valid session and spoils a single field, so nothing else can cause the error.
    // A uid of the wrong type is reported just like a missing one.
    nlohmann::json noExpiry = ScriptedTransport::Session("u1", "id-1");
    noExpiry.erase("expiresIn");
    nlohmann::json numericUid = ScriptedTransport::Session("u1", "id-1");
    numericUid["uid"] = 7;
    // The error text comes from the best source at hand: code and message of a JSON error body,
    // else the HTTP status, or the transport's own error when there was no answer.
    std::vector<Case> cases = {
        {notJson, "bad answer from the backend: the answer is not a JSON object"},
        {ScriptedTransport::Answer(200, noExpiry), "bad answer from the backend: the sign-in answer lacks uid, tokens or expiresIn"},
        {ScriptedTransport::Answer(200, numericUid), "bad answer from the backend: the sign-in answer lacks uid, tokens or expiresIn"},
        {ScriptedTransport::Error(429, "rate_limited"), "rate_limited: refused by the test"},
        {serverFault, "HTTP 502"},
        {timedOut, "Timeout was reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ScriptedBackend device;
        device.transport->server = [&](const WireRequest&) { return c.answer; };
        EXPECT_EQ(device.Finish(device.backend->Auth().SignInAnonymously())->error(), c.error);
        EXPECT_FALSE(device.backend->Auth().CurrentUser().has_value());
    }
}

TEST(ProtocolSession, SecretsNeverReachTheLog) {
    std::ostringstream log;
    // The default logger is shared by the whole process. It is put back before log goes out of
    // scope, as the sink keeps a reference to that stream.
    auto previous = spdlog::default_logger();
    auto capture = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
    // The lowest level lets debug and trace messages through as well, so they are searched too.
    capture->set_level(spdlog::level::trace);
    spdlog::set_default_logger(capture);

    TempDir dir;
    {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the backend reads it.
        std::ofstream(dir.File("broken.json")) << "refresh-secret-in-a-broken-file";
        ScriptedBackend broken(dir.File("broken.json"));
        EXPECT_FALSE(broken.backend->Auth().CurrentUser().has_value());
    }
    FakeAuthServer server;
    ScriptedBackend device(dir.File("session.json"));
    SignInAnonymously(device, server);
    auto code = device.backend->GameAccounts().ExchangeAuthCode("one-time-code-123");
    // The result of the exchange is not looked at; the call only has to run so that anything it
    // logs is captured.
    device.Finish(code);
    server.refuseRenewal = true;
    device.now += 7200;
    device.Finish(device.backend->Database().Get("users/u1"));
    spdlog::set_default_logger(previous);

    std::string text = log.str();
    // Also proves that the capture works: with an empty log the searches below would pass without
    // checking anything.
    EXPECT_NE(text.find("signed out"), std::string::npos) << "the refused renewal is logged";
    for (const char* secret : {"refresh-secret-in-a-broken-file", "refresh-u1", "id-1", "one-time-code-123"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in:\n" << text;
    }
}

}  // namespace
