#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramRun.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

using nlohmann::json;

constexpr double kPatienceSeconds = 60.0;
// Seconds of play of each session: the start-up (a probe that may time out, the sign-in, the
// loading bar) is over before the first step at 15 s, and the cloud's answers before the end.
constexpr const char* kSessionSeconds = "30";

// One request to the server on the loopback port; the body of the answer.
std::string Call(int port, const std::string& method, const std::string& path, const std::string& body = "",
                 const std::string& token = "") {
    std::string answer = LoopbackRequest(port, method, path, body, token);
    std::size_t split = answer.find("\r\n\r\n");
    return split == std::string::npos ? std::string() : answer.substr(split + 4);
}

// A quillfern-server on its own SQLite file and data folder, at a port kept across its restarts.
class World {
public:
    explicit World(std::filesystem::path folder) : folder(std::move(folder)), port(FreeLoopbackPort()) {
        std::filesystem::create_directories(this->folder);
    }

    bool Start() {
        server = std::make_unique<RunningProgram>(
            QF_SERVER,
            std::vector<std::string>{"--listen", "127.0.0.1:" + std::to_string(port), "--data-dir", folder.string(),
                                     "--db", "sqlite:" + (folder / "world.db").string()},
            folder / ("server" + std::to_string(++starts) + ".log"));
        return server->WaitForOutput("listening on ", kPatienceSeconds);
    }
    void Stop() {
        if (server) server->Stop();
        server.reset();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port); }

    // The world total and every listed player's totaltrees, as a fresh account reads them.
    json Standing() {
        json session = json::parse(Call(port, "POST", "/v1/auth/anonymous", "{}"), nullptr, false);
        std::string token = session.is_object() ? session.value("idToken", "") : "";
        json total = json::parse(Call(port, "GET", "/v1/db/Trees/treecount", "", token), nullptr, false);
        json top = json::parse(Call(port, "GET", "/v1/db/users?orderBy=totaltrees&limitToLast=5", "", token), nullptr,
                               false);
        json trees = json::array();
        if (top.is_object() && top["children"].is_array()) {
            for (const json& child : top["children"]) trees.push_back(child["value"]["totaltrees"]);
        }
        return {{"world", total.is_object() ? total["value"] : json()}, {"players", trees}};
    }

    std::filesystem::path folder;
    int port;

private:
    std::unique_ptr<RunningProgram> server;
    int starts = 0;
};

class OfflineQueue : public ScratchFolderTest {
protected:
    OfflineQueue() : ScratchFolderTest("qf_offline_queue_") {}

    // One session of the game on the player's data folder against world, the script's steps in it.
    ProgramRun Play(const World& world, const std::string& player, const std::string& name,
                    const std::string& script) {
        std::filesystem::path steps = folder / (name + ".txt");
        std::ofstream(steps) << script;
        return ProgramRun::Start(QF_QUILLFERN,
                                 {"--headless", "--backend", world.Address(), "--data-dir", (folder / player).string(),
                                  "--script", steps.string(), "--seconds", kSessionSeconds, "--log-level", "debug"},
                                 folder / (name + ".log"));
    }

    float Trees(const std::string& player) {
        std::string error;
        auto store = SqlitePreferenceStore::Open(folder / player / SqlitePreferenceStore::kFileName, &error);
        EXPECT_TRUE(store) << error;
        return store ? store->GetFloat("TreeCount") : -1.0f;
    }
    std::string Queued(const std::string& player) {
        std::string error;
        auto store = SqlitePreferenceStore::Open(folder / player / SqlitePreferenceStore::kFileName, &error);
        return store ? store->GetString("CloudWriteQueue") : std::string();
    }

};

// 2.5 trees in the first session, 1.75 more in the second: 4.25 trees, four of them whole.
constexpr const char* kFirstSession = "15 dev tree-coins 250\n";
constexpr const char* kSecondSession = "15 dev tree-coins 175\n";
constexpr const char* kQuietSession = "";

TEST_F(OfflineQueue, TreesEarnedWhileTheServerWasDownEndWhereAnAlwaysOnlineRunEnds) {
    World always(folder / "always");
    ASSERT_TRUE(always.Start());
    const std::vector<std::string> sessions = {kFirstSession, kSecondSession, kQuietSession};
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        ProgramRun run = Play(always, "steady", "steady" + std::to_string(i + 1), sessions[i]);
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    json expected = always.Standing();
    always.Stop();
    ASSERT_EQ(expected, (json{{"world", 4}, {"players", {4.25}}})) << "the always-online run itself";

    World interrupted(folder / "interrupted");
    ASSERT_TRUE(interrupted.Start());
    ProgramRun first = Play(interrupted, "patchy", "patchy1", kFirstSession);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    interrupted.Stop();

    ProgramRun offline = Play(interrupted, "patchy", "patchy2", kSecondSession);
    ASSERT_EQ(offline.exitCode, 0) << offline.output;
    EXPECT_FLOAT_EQ(Trees("patchy"), 4.25f);
    json queued = json::parse(Queued("patchy"), nullptr, false);
    ASSERT_TRUE(queued.is_object()) << "the trees of the offline session wait on the device";
    EXPECT_EQ(queued["entries"].size(), 2u) << queued.dump();

    ASSERT_TRUE(interrupted.Start());
    ProgramRun back = Play(interrupted, "patchy", "patchy3", kQuietSession);
    ASSERT_EQ(back.exitCode, 0) << back.output;
    EXPECT_EQ(interrupted.Standing(), expected);
    EXPECT_FLOAT_EQ(Trees("patchy"), 4.25f);
    EXPECT_EQ(json::parse(Queued("patchy"))["entries"], json::array());
    interrupted.Stop();
}

}  // namespace
