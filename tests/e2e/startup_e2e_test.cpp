/*
 * Starts the game headless as a separate process and checks how start-up goes when its backend is
 * stopped, silent or alive. Timing comes from the game's own analytics file: the wall clock is
 * read before launch and compared with the time the playing scene reports for itself. A run's log
 * stays in the fixture's output member, so failed assertions can print it. The last test starts
 * the game twice on one data folder and changes a server parameter in between.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramRun.h"
#include "platform/embedded/ServerProcess.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

// The probe's limit, the intro and the loading bar fit in this many seconds of wall time with
// room to spare: headless, the intro and the bar run faster than real time.
constexpr double kStartUpBound = 4.0 + 3.5 + 3.0 + 6.0;
// Only a hang takes this long.
constexpr double kPatienceSeconds = 90.0;

// The environment can point the tests at another build; unset and empty both fall back to the path
// compiled in.
std::string Program() {
    const char* other = std::getenv("QF_E2E_QUILLFERN");
    return other != nullptr && *other != '\0' ? other : QF_QUILLFERN;
}

// System clock, in seconds since the epoch, because the result is compared with times written by
// another process. A steady clock has no epoch to share with it.
double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A loopback socket that takes connections and never answers them: the kernel completes the
// handshake for the listen queue, and nobody ever reads.
class SilentServer {
public:
    // The address is zero-initialised, so bind gets port 0 and the system picks a free one.
    // getsockname then reads back which port it was, for Url().
    SilentServer() {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(socket, 64);
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    int socket = -1;
    int port = 0;
};

// A port taken from the system and let go again: nobody listens there.
std::string StoppedServerUrl() {
    // Binding to port 0 reserves a free port just long enough to learn its number. Once the socket
    // is closed, connecting there is refused instead of left waiting.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

class StartupRun : public ScratchFolderTest {
protected:
    StartupRun() : ScratchFolderTest("qf_startup_") {}

    // The first wall-clock moment since `since` that the playing scene reported itself, read from
    // the game's analytics file while it runs; nothing when it did not within the patience.
    std::optional<double> PlayingSceneShown(const std::filesystem::path& data, double since) {
        // The deadline uses the steady clock, so a change of the system time cannot stretch or cut
        // the wait.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
        while (std::chrono::steady_clock::now() < giveUp) {
            // Reopened and read from the start on each pass. While the game has not yet created
            // the file, getline fails at once and the loop simply tries again.
            std::ifstream events(data / "analytics.jsonl");
            std::string line;
            while (std::getline(events, line)) {
                if (line.find("\"MainScreen\"") == std::string::npos) {
                    continue;
                }
                // With exceptions off, a line the game is still writing parses to a discarded
                // value. It fails is_object and is read again in whole on a later pass.
                nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
                // A data folder used before still holds the scene events of its earlier run;
                // comparing with since skips them.
                if (event.is_object() && event.contains("time") && event["time"].is_number() &&
                    event["time"].get<double>() >= since) {
                    return event["time"].get<double>();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    // Runs the game against backend until its playing scene shows; the wall seconds that took.
    std::optional<double> StartAgainst(const std::string& backend, const std::string& name) {
        // The name picks the data folder, so calling again with the same name continues that
        // installation.
        std::filesystem::path data = folder / ("data_" + name);
        // Taken before the process is created, so launching counts as part of the start-up time.
        double launched = Now();
        RunningProgram game(Program(), {"--headless", "--backend", backend, "--data-dir", data.string()},
                            folder / (name + ".log"));
        if (!game.started()) {
            return std::nullopt;
        }
        std::optional<double> shown = PlayingSceneShown(data, launched);
        // The game is stopped before its output is kept and before the caller opens its data
        // folder, whether or not the scene showed.
        EXPECT_EQ(game.Stop(), 0) << game.Output();
        output = game.Output();
        if (!shown) {
            return std::nullopt;
        }
        return *shown - launched;
    }

    std::string output;
};

TEST_F(StartupRun, WithTheServerStoppedOrSilentTheGameStartsWithinTheProbesLimit) {
    // Declared outside the loop so that it still listens while the silent case runs.
    SilentServer silent;
    const struct {
        const char* name;
        std::string backend;
    } cases[] = {{"stopped", StoppedServerUrl()}, {"silent", silent.Url()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<double> seconds = StartAgainst(c.backend, c.name);
        ASSERT_TRUE(seconds) << "the playing scene never showed\n" << output;
        // The bound adds up to 16.5 seconds.
        EXPECT_LE(*seconds, kStartUpBound) << output;
        EXPECT_NE(output.find("Error While Sending: "), std::string::npos) << output;
        EXPECT_NE(output.find("The start-up is over"), std::string::npos) << output;
    }
}

TEST_F(StartupRun, AParameterTheOperatorSetsIsInForceFromTheNextStart) {
    std::string database = "sqlite:" + (folder / "server.sqlite").string();
    // Shared by the server and the config command below, so both work on the same database and
    // data folder.
    std::vector<std::string> where{"--db", database, "--data-dir", (folder / "server").string()};
    std::filesystem::create_directories(folder / "server");
    ServerProcess server(QF_SERVER_BINARY, where, (folder / "server.log").string());
    ASSERT_FALSE(server.Url().empty()) << server.Error();

    ASSERT_TRUE(StartAgainst(server.Url(), "before")) << output;
    std::string error;
    auto before = SqlitePreferenceStore::Open(folder / "data_before" / SqlitePreferenceStore::kFileName, &error);
    ASSERT_TRUE(before) << error;
    // The fallback text coming back shows that the key was not stored by the first start.
    EXPECT_EQ(before->GetString("LOGO", "never fetched"), "never fetched") << "the service sends nothing yet";

    std::vector<std::string> set = where;
    for (const char* word : {"config", "set", "TrustIcon", "Partner"}) {
        set.push_back(word);
    }
    std::string printed;
    // A separate process writes the parameter while the server keeps running, so the next start
    // must see it without a server restart.
    ASSERT_EQ(RunProgram(QF_SERVER_BINARY, set, &printed), 0) << printed;

    // The name "before" is reused on purpose: this is the second start of the same installation.
    ASSERT_TRUE(StartAgainst(server.Url(), "before")) << output;
    auto after = SqlitePreferenceStore::Open(folder / "data_before" / SqlitePreferenceStore::kFileName, &error);
    ASSERT_TRUE(after) << error;
    EXPECT_EQ(after->GetString("LOGO"), "Partner");
    std::ifstream events(folder / "data_before" / "analytics.jsonl");
    std::string text((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Test_Icon_Onetreeplanted"), std::string::npos);
}

}  // namespace
