/*
 * Plays whole sessions of the game as separate processes and checks what they leave in their logs,
 * their preference stores and the server's web page. The two-player test runs scripted sessions
 * one after another against one server, and later sessions build on the trees, links and credits
 * of earlier ones, so their order matters. The link tests start the game from the desktop entry's
 * arguments and hand a link to a game that is already running.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/DatabaseJson.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

constexpr double kPatienceSeconds = 60.0;
// A new player's first screen, the guided introduction, is skipped.
constexpr const char* kFirstSteps = "7.5 tap Popup Canvas/OnBoardingScreen/SkipButton\n";
// Seconds of play of each session: sign-in and the loading bar are over long before the first step.
constexpr const char* kSessionSeconds = "60";


// Two players on their own data folders against one quillfern-server with its own SQLite file.
class TwoPlayers : public ScratchFolderTest {
protected:
    TwoPlayers() : ScratchFolderTest("qf_two_players_") {}
    // Port 0 lets the system choose a free port, so the real one has to be read from the server's
    // log before a player can connect. A failed assertion here keeps the test body from running,
    // but TearDown still follows.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        std::filesystem::create_directories(folder / "server");
        server.emplace(QF_SERVER,
                       std::vector<std::string>{"--listen", "127.0.0.1:0", "--data-dir", (folder / "server").string(),
                                                "--db", "sqlite:" + (folder / "server" / "world.db").string()},
                       folder / "server.log");
        ASSERT_TRUE(server->WaitForOutput("listening on ", kPatienceSeconds)) << server->Output();
        std::smatch port;
        // Kept in a named string because the match results point into it.
        std::string output = server->Output();
        ASSERT_TRUE(std::regex_search(output, port, std::regex("listening on http://127\\.0\\.0\\.1:([0-9]+)"))) << output;
        serverPort = std::stoi(port[1]);
        address = "http://127.0.0.1:" + std::to_string(serverPort);
    }
    // The server is stopped before the base class finishes, so it no longer writes into the
    // scratch folder by then.
    void TearDown() override {
        if (server) {
            server->Stop();
        }
        ScratchFolderTest::TearDown();
    }

    // One session of a player: the script's steps, with a link when one opened the game.
    ProgramRun Play(const std::string& player, const std::string& name, const std::string& script,
                    const std::string& link = "") {
        // player names the data folder, which lasts from session to session; name labels this
        // session's script and log, so it must differ between sessions to keep both.
        std::filesystem::path steps = folder / (name + ".txt");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the game starts.
        std::ofstream(steps) << script;
        std::vector<std::string> arguments{"--headless",  "--backend", address,        "--data-dir",
                                           (folder / player).string(), "--script", steps.string(),
                                           "--seconds",   kSessionSeconds, "--log-level", "debug"};
        if (!link.empty()) {
            arguments.insert(arguments.end(), {"--link", link});
        }
        return ProgramRun::Start(QF_QUILLFERN, arguments, folder / (name + ".log"));
    }

    std::unique_ptr<SqlitePreferenceStore> Store(const std::string& player) {
        std::string error;
        auto store = SqlitePreferenceStore::Open(folder / player / SqlitePreferenceStore::kFileName, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // The x10 boosts in a player's saved world.
    int WelcomeBoosts(const std::string& player) {
        std::string error;
        // The save is stored under a key that the game's configuration names, so the configuration
        // is loaded first.
        std::optional<Configuration> tuning =
            Configuration::Load(std::string(QF_SOURCE_DIR) + "/assets/config/configuration.json", &error);
        auto store = Store(player);
        if (!tuning || !store) {
            // No count can be -1, so a save that cannot be read fails the caller's comparison
            // instead of passing for zero boosts.
            return -1;
        }
        std::optional<Database> save = DatabaseJson::FromText(store->GetString(tuning->general.dataName), &error);
        if (!save) {
            ADD_FAILURE() << error;
            return -1;
        }
        int found = 0;
        // Looks at the first restaurant and tells the boosts apart by their strength alone.
        for (const Boost& boost : save->restaurant[0].boost.boosts) {
            found += boost.effective == 10 ? 1 : 0;
        }
        return found;
    }

    // Rows come back in log order without the prefix: "Leaderboard row 1. player_ab | 350" gives
    // "1. player_ab | 350". A session that printed the board twice would give its rows twice,
    // which the size checks in the test would catch.
    static std::vector<std::string> LeaderboardRows(const std::string& output) {
        std::vector<std::string> rows;
        std::regex row("Leaderboard row ([^\\n]*)");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), row); it != std::sregex_iterator(); ++it) {
            rows.push_back((*it)[1]);
        }
        return rows;
    }

    // Optional because the server needs the scratch folder and so is created in SetUp, not with
    // the fixture.
    std::optional<RunningProgram> server;
    int serverPort = 0;
    std::string address;
};

// Scores on the board are tree coins, 100 to a tree. The sharer has 300 + 50 = 350 after the first
// session and 365 after the friend's credit; the friend has 200 + 50 = 250 throughout.
TEST_F(TwoPlayers, TreesAddUpTheyMeetOnTheLeaderboardAndAReferralPaysBothOnce) {
    // The first player grows three trees and shares a referral link.
    ProgramRun sharer = Play("first", "first-1",
                             std::string(kFirstSteps) +
                                 "30 dev add-branch 2\n"
                                 "31 dev tree-coins 300\n"
                                 "32 back\n33 back\n34 back\n"
                                 "35 tap Footer/ShareButton\n"
                                 "37 tap Popup Canvas/SharePopup/Panel/ShareLinkButton\n"
                                 "40 tap Popup Canvas/SharePopup/Panel/CloseButton\n");
    ASSERT_EQ(sharer.exitCode, 0) << sharer.output;
    std::smatch made;
    ASSERT_TRUE(std::regex_search(sharer.output, made, std::regex("Made the short link (\\S+)"))) << sharer.output;
    // Copied out of the match, as the link is used again in two later sessions.
    const std::string shortLink = made[1];

    // The second player starts through that link, grows two trees and opens the leaderboard.
    ProgramRun friendRun = Play("second", "second-1",
                                std::string(kFirstSteps) +
                                    "30 dev tree-coins 200\n"
                                    "32 back\n33 back\n34 back\n"
                                    "35 tap InfoButton\n"
                                    "37 tap Popup Canvas/InfoScreen/Panel/LeaderboardButton\n",
                                shortLink);
    ASSERT_EQ(friendRun.exitCode, 0) << friendRun.output;
    EXPECT_NE(friendRun.output.find("The referral welcome boost was granted"), std::string::npos) << friendRun.output;
    EXPECT_EQ(WelcomeBoosts("second"), 1);
    // Each player's first whole tree also earns the badge for it, worth 50 tree coins.
    std::vector<std::string> seenBySecond = LeaderboardRows(friendRun.output);
    // Asserted before the rows are indexed below.
    ASSERT_EQ(seenBySecond.size(), 2u) << friendRun.output;
    EXPECT_TRUE(std::regex_match(seenBySecond[0], std::regex("1\\. player_\\w+ \\| 350"))) << seenBySecond[0];
    EXPECT_TRUE(std::regex_match(seenBySecond[1], std::regex("2\\. player_\\w+ \\| 250"))) << seenBySecond[1];
    // The friend's log gives the referrer's id, and the board name is "player_" plus its first
    // eight characters. That ties the top row to the sharer without knowing the name beforehand.
    std::smatch referrer;
    ASSERT_TRUE(std::regex_search(friendRun.output, referrer, std::regex("A referral link of (\\w+) opened the game")))
        << friendRun.output;
    const std::string sharerName = "player_" + std::string(referrer[1]).substr(0, 8);
    // rfind with position 0 tests for a prefix. The trailing space keeps a longer name that merely
    // begins the same from matching.
    EXPECT_EQ(seenBySecond[0].rfind("1. " + sharerName + " ", 0), 0u) << "the sharer leads the friend's board";
    EXPECT_NE(seenBySecond[1].find("player_"), std::string::npos);
    EXPECT_EQ(seenBySecond[1].find(sharerName), std::string::npos) << "the friend's own line is the other";

    // The first player comes back: the friend's credit is claimed once, and the board shows both.
    ProgramRun back = Play("first", "first-2",
                           "30 back\n31 back\n"
                           "33 tap InfoButton\n"
                           "35 tap Popup Canvas/InfoScreen/Panel/LeaderboardButton\n");
    ASSERT_EQ(back.exitCode, 0) << back.output;
    auto first = Store("first");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetInt("TotalReferal"), 1);
    // The same 365 coins as on the board, stored as trees: 365 / 100 = 3.65. The tolerance allows
    // for float rounding.
    EXPECT_NEAR(first->GetFloat("TreeCount"), 3.65f, 1e-4f);
    std::vector<std::string> seenByFirst = LeaderboardRows(back.output);
    ASSERT_EQ(seenByFirst.size(), 2u) << back.output;
    EXPECT_TRUE(std::regex_match(seenByFirst[0], std::regex("1\\. player_\\w+ \\| 365"))) << seenByFirst[0];
    EXPECT_TRUE(std::regex_match(seenByFirst[1], std::regex("2\\. player_\\w+ \\| 250"))) << seenByFirst[1];
    // Dropping three characters removes the rank "2. ", so name and score are compared and must
    // agree on both boards.
    EXPECT_EQ(seenByFirst[1].substr(3), seenBySecond[1].substr(3)) << "the sharer sees the friend";

    // The same link again earns the friend nothing more, and the sharer no second credit.
    ProgramRun again = Play("second", "second-2", "", shortLink);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(again.output.find("The referral welcome boost was granted"), std::string::npos) << again.output;
    EXPECT_EQ(WelcomeBoosts("second"), 1);
    // The sharer has to come back once more, because a credit is claimed in the sharer's own
    // session; a wrong second one would show up here.
    ProgramRun third = Play("first", "first-3", "");
    ASSERT_EQ(third.exitCode, 0) << third.output;
    // Opened afresh, since the store held in first dates from before this session.
    EXPECT_EQ(Store("first")->GetInt("TotalReferal"), 1);

    // The world total is the whole trees of both, exactly.
    std::string page = LoopbackRequest(serverPort, "GET", "/play");
    // Each player's trees are cut to whole ones before adding: 3.65 gives 3 and 2.50 gives 2, so
    // 5. Adding first would give 6.15 and show 6.
    EXPECT_NE(page.find("<p id=\"world-total\"><b>5</b>"), std::string::npos) << page;
}

// The Exec line of the desktop entry that registers quillfern:// links, with its %u expanded as
// a desktop does: to the link, or to nothing when the game is started from the menu.
std::vector<std::string> DesktopEntryArguments(const std::string& link) {
    std::ifstream entry(std::string(QF_SOURCE_DIR) + "/cmake/quillfern.desktop.in");
    std::string line;
    std::vector<std::string> arguments;
    while (std::getline(entry, line)) {
        // rfind with position 0 accepts only lines that begin with the key, so TryExec= does not
        // match.
        if (line.rfind("Exec=", 0) != 0) {
            continue;
        }
        // Skips everything up to the first space, which is the key and the program; the tests
        // start their own binary. "Exec=game --a %u" with link L gives "--a" and L.
        std::istringstream words(line.substr(line.find(' ') + 1));
        for (std::string word; words >> word;) {
            if (word == "%u") {
                // Without a link the word vanishes altogether, so the game does not receive an
                // empty argument.
                if (!link.empty()) {
                    arguments.push_back(link);
                }
            } else {
                arguments.push_back(word);
            }
        }
    }
    return arguments;
}

class LinkEntry : public ScratchFolderTest {
protected:
    LinkEntry() : ScratchFolderTest("qf_link_entry_") {}
};

TEST_F(LinkEntry, TheDesktopEntryStartsTheGameWithAndWithoutALinkAndTheLinkIsAReferral) {
    struct Case {
        const char* name;
        std::string link;
        // Text the log must contain to show that the case went the intended way.
        const char* says;
    };
    const Case cases[] = {
        {"from the menu", "", "Quit after"},
        {"from the web page", "quillfern://play?R8xQ", "A referral link of R8xQ opened the game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = DesktopEntryArguments(c.link);
        // Also guards against an entry file that could not be opened, which gives an empty list
        // too.
        ASSERT_FALSE(arguments.empty()) << "the desktop entry has an Exec line";
        // Each case gets a data folder of its own, so the second does not start from what the
        // first one saved.
        arguments.insert(arguments.end(), {"--headless", "--seconds", "12", "--data-dir",
                                           (folder / c.name).string()});
        ProgramRun run = ProgramRun::Start(QF_QUILLFERN, arguments, folder / (std::string(c.name) + ".log"));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

// Both processes are given the same data folder. The link goes to the second one, yet it is the
// first one's log that must report the referral.
TEST_F(LinkEntry, ALinkHandedToTheRunningGameReachesItsLinkReceiver) {
    const std::string data = (folder / "data").string();
    RunningProgram game(QF_QUILLFERN, {"--headless", "--data-dir", data}, folder / "game.log");
    // The second process starts only after the first has drawn a frame, so there is a running game
    // to receive the link.
    ASSERT_TRUE(game.WaitForOutput("first frame after", kPatienceSeconds)) << game.Output();
    ProgramRun second = ProgramRun::Start(
        QF_QUILLFERN, {"--headless", "--seconds", "30", "--data-dir", data, "--link", "quillfern://play?R8xQ"},
        folder / "second.log");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    // A new installation: its sign-in at the start does not make it a returning player.
    EXPECT_TRUE(game.WaitForOutput("A referral link of R8xQ opened the game", kPatienceSeconds)) << game.Output();
    // The first game was given no time limit, so it runs until stopped here and must still exit
    // cleanly.
    EXPECT_EQ(game.Stop(), 0) << game.Output();
}

}  // namespace
