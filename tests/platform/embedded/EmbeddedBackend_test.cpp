/*
 * Drives the embedded backend through its public calls, with Poll standing for a frame. Requests
 * stay open until Poll answers them, so a call that makes two requests in turn needs two frames.
 * The tests also check what a run leaves in its data directory: the files, their permissions and a
 * sign-in that the next run finds again. An unusable directory must give an error text and no
 * backend.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/backend/EveryCall.h"
#include "platform/backend/TestSupport.h"
#include "platform/embedded/EmbeddedBackend.h"
#include "platform/net/BackendFactory.h"

namespace {

namespace fs = std::filesystem;

// Leaves no sign-in pending: its one Poll answers the request, so the frames a test counts
// afterwards belong to its own calls.
std::unique_ptr<Backend> SignedIn(const std::string& dataDir) {
    std::string error;
    auto backend = MakeEmbeddedBackend(dataDir, {}, &error);
    EXPECT_TRUE(backend) << error;
    auto user = backend->Auth().SignInAnonymously();
    backend->Poll();
    EXPECT_TRUE(user->ok()) << user->error();
    return backend;
}

TEST(EmbeddedBackend, EachRequestIsAnsweredOnTheFrameAfterItWasSent) {
    TempDir dir;
    auto backend = SignedIn(dir.File("data"));
    std::string uid = backend->Auth().CurrentUser()->uid;
    // A missing or non-numeric value counts as 0 and becomes 1; after the Set case has stored 2,
    // the sum is 3.
    auto addOne = [](const nlohmann::json& current) {
        return std::optional<nlohmann::json>(current.is_number() ? current.get<int>() + 1 : 1);
    };
    struct Case {
        std::string name;
        std::function<BackendCall::Watch()> start;
        int frames;  // one per request the call makes in turn
    };
    std::vector<Case> cases = {
        {"Set", [&] { return WatchPending(backend->Database().Set("users/" + uid + "/totaltrees", 2)); }, 1},
        {"Get", [&] { return WatchPending(backend->Database().Get("users/" + uid)); }, 1},
        {"RunTransaction (read, then write)",
         [&] { return WatchPending(backend->Database().RunTransaction("users/" + uid + "/totaltrees", addOne)); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto watch = c.start();
        // Fails for a call that ends early as well as for one that ends late: with 2 frames it
        // must be open before both Polls and done after the second.
        for (int frame = 0; frame < c.frames; ++frame) {
            EXPECT_FALSE(watch().done) << "done before frame " << frame + 1;
            backend->Poll();
        }
        EXPECT_TRUE(watch().done);
        EXPECT_EQ(watch().error, "");
    }
}

TEST(EmbeddedBackend, DataDirectoryHoldsTheCoreFilesReadableByTheOwnerOnly) {
    TempDir dir;
    std::string data = dir.File("player/data");
    {
        // The block ends the first run: its backend is gone before another opens the same
        // directory.
        std::string error;
        auto backend = MakeBackend("embedded", data, &error);
        ASSERT_TRUE(backend) << error;
        auto status = backend->CheckDependencies();
        auto user = backend->Auth().SignInAnonymously();
        backend->Poll();
        EXPECT_EQ(status->value(), "available");
        EXPECT_TRUE(user->ok());
    }
    // Masks out the owner's bits, so mode 0700 passes (0700 & 0077 is 0) and 0750 does not.
    auto group = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(data).permissions() & group, fs::perms::none);
    EXPECT_TRUE(fs::exists(fs::path(data) / kEmbeddedDatabaseFile));
    for (const char* secret : {kEmbeddedSessionFile, "signing-secret"}) {
        SCOPED_TRACE(secret);
        ASSERT_TRUE(fs::exists(fs::path(data) / secret));
        EXPECT_EQ(fs::status(fs::path(data) / secret).permissions() & group, fs::perms::none);
    }
    std::string error;
    auto nextRun = MakeBackend("embedded", data, &error);
    ASSERT_TRUE(nextRun) << error;
    // No sign-in and no Poll come before this, so the stored user must be there as soon as the
    // backend is made.
    EXPECT_TRUE(nextRun->Auth().CurrentUser().has_value());
}

TEST(EmbeddedBackend, UnusableDataDirectoryIsReportedNotFatal) {
    TempDir dir;
    std::ofstream(dir.File("file")) << "not a directory";
    // The second path has a regular file as its parent, so no directory can be made there,
    // whatever rights the test runs with.
    for (const std::string& data : {std::string(), dir.File("file/data")}) {
        SCOPED_TRACE(data);
        std::string error;
        EXPECT_FALSE(MakeEmbeddedBackend(data, {}, &error));
        EXPECT_NE(error, "");
    }
}

}  // namespace
