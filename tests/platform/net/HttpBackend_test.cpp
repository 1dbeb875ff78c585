#include <filesystem>

#include <gtest/gtest.h>

#include "platform/backend/ScriptedBackend.h"
#include "platform/net/BackendFactory.h"
#include "platform/net/HttpBackend.h"
#include "platform/net/LocalHttp.h"
#include "platform/net/NetworkReachability.h"

namespace {

TEST(HttpBackend, AcceptsOnlyPlainHttpAddresses) {
    struct Case {
        std::string url;
        std::string base;  // empty: refused
    };
    std::vector<Case> cases = {
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        {"http://127.0.0.1:8787/", "http://127.0.0.1:8787"},
        {"https://play.example/backend/", "https://play.example/backend"},
        {"ftp://127.0.0.1", ""},
        {"file:///etc/passwd", ""},
        {"http://", ""},
        {"http://player:secret@127.0.0.1:8787", ""},
        {"http://127.0.0.1:8787/?debug=1", ""},
        {"http://127.0.0.1:8787/#top", ""},
        {"127.0.0.1:8787", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string base;
        std::string host;
        std::string error;
        EXPECT_EQ(HttpBaseUrl(c.url, &base, &host, &error), !c.base.empty());
        if (c.base.empty()) EXPECT_NE(error, "");
        else EXPECT_EQ(base, c.base);
    }
}

TEST(HttpBackend, FactoryNamesEveryProviderAndRefusesTheRest) {
    TempDir dir;
    std::string error;
    auto off = MakeBackend("off", dir.path.string(), &error);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->Network().HasConnection());
    EXPECT_TRUE(MakeBackend("http://127.0.0.1:9", dir.path.string(), &error));
    EXPECT_FALSE(MakeBackend("https://user:pw@host", dir.path.string(), &error));
    EXPECT_FALSE(MakeBackend("online", dir.path.string(), &error));
    EXPECT_NE(error.find("embedded, off"), std::string::npos) << error;
}

TEST(HttpBackend, SessionFileStaysInsideTheDataDirectoryWhateverTheAddress) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "data");
    LocalHttpServer local;
    local.server.Post(".*/v1/auth/anonymous", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(ScriptedTransport::Session("u1", "id-1").dump(), "application/json");
    });
    std::string base = local.Start();
    std::string error;
    auto backend = MakeHttpBackend(base + "/../../x%2F..%2Fy", (dir.path / "data").string(), {}, &error);
    ASSERT_TRUE(backend) << error;
    auto signIn = backend->Auth().SignInAnonymously();
    ASSERT_TRUE(PollUntil([&] { return signIn->done(); }, [&] { backend->Poll(); }));
    ASSERT_TRUE(signIn->ok()) << signIn->error();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u) << "one session file";
    EXPECT_EQ(files[0].parent_path(), dir.path / "data");
    EXPECT_EQ(files[0].filename().string().rfind("backend-session-127_0_0_1_", 0), 0u) << files[0];
}

TEST(HttpBackend, LoopbackHostsNeedNoOtherNetwork) {
    for (const char* host : {"localhost", "127.0.0.1", "127.8.9.10", "::1", "[::1]"}) {
        EXPECT_TRUE(NetworkReachability::IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"play.example", "10.0.0.1", "1270.0.0.1", "localhost.example"}) {
        EXPECT_FALSE(NetworkReachability::IsLoopbackHost(host)) << host;
    }
    EXPECT_TRUE(NetworkReachability(true).HasConnection());
}

TEST(HttpBackend, ADownOrSilentServerGivesAnErrorWithinTheTimeOutNotAHang) {
    SilentPort silent;
    SilentPort closed;
    closed.Close();
    struct Case {
        std::string name;
        std::string url;
        std::string error;  // a part of the expected error text
    };
    for (const Case& c : {Case{"nobody listens", closed.Url(), "onnect"}, Case{"never answers", silent.Url(), "timed out"}}) {
        SCOPED_TRACE(c.name);
        BackendOptions options;
        options.requestTimeoutSeconds = 0.5;
        std::string error;
        auto backend = MakeHttpBackend(c.url, "", options, &error);
        ASSERT_TRUE(backend) << error;
        auto check = backend->CheckDependencies();
        auto probe = backend->Network().Probe(0.5);
        auto signIn = backend->Auth().SignInAnonymously();
        ASSERT_TRUE(PollUntil([&] { return check->done() && probe->done() && signIn->done(); }, [&] { backend->Poll(); }));
        for (const std::string& failure : {check->error(), probe->error(), signIn->error()}) {
            EXPECT_NE(failure.find(c.error), std::string::npos) << failure;
        }
    }
}

}  // namespace
