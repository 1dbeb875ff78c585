/*
 * Starts the whole game program with command lines and scripts, and judges it from outside by its
 * exit code, log, screenshot, analytics file and saved store. Each test works in its own scratch
 * folder: Quillfern runs the program to its end, and the test then opens what it left in the data
 * folder. Several tests start the program again on the same folder to see what survives a restart.
 * The exception is the test of a second start, which keeps one game running in the background
 * while others are started beside it. Picture measures screenshots by brightness instead of
 * comparing them with a stored image.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "ProgramRun.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/DatabaseJson.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(QF_SOURCE_DIR) / "assets";
// A start of the game from the first frame to the hand-over never takes this long; only a hang does.
constexpr double kPatienceSeconds = 120.0;

// The program under test: the one of this build, or another copy of it (an installed one, or one
// outside the source tree) named by QF_E2E_QUILLFERN, with the assets it should find in QF_E2E_ASSETS.
std::string Program() {
    const char* other = std::getenv("QF_E2E_QUILLFERN");
    // A variable that is set but empty counts as not set.
    return other != nullptr && *other != '\0' ? other : QF_QUILLFERN;
}

std::filesystem::path ExpectedAssets() {
    const char* other = std::getenv("QF_E2E_ASSETS");
    return other != nullptr && *other != '\0' ? std::filesystem::path(other) : kAssets;
}

std::string Bytes(const std::filesystem::path& file) {
    // Binary mode, so that the bytes compare exactly with those a test wrote.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}


// A data folder of its own for each test, removed afterwards.
class QuillfernRun : public ScratchFolderTest {
protected:
    QuillfernRun() : ScratchFolderTest("qf_e2e_") {}

    // A run empties the log it is given, so a test that starts the program more than once names a
    // log for each further run to keep them all for reading after a failure.
    ProgramRun Quillfern(std::vector<std::string> arguments, const std::string& logName = "output.log") {
        return ProgramRun::Start(Program(), arguments, folder / logName);
    }

};

// An RGB picture read from a PNG file.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        // A file that cannot be read leaves width and height at 0 and pixels empty. Nothing is
        // thrown; callers notice it by the size or by the spread of 0.
        if (loaded == nullptr) {
            return;
        }
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        width = rgb->w;
        height = rgb->h;
        for (int y = 0; y < height; ++y) {
            // Rows are copied one at a time because a surface may pad them, making pitch larger
            // than width * 3. The copy in pixels has no padding, which the index in Luma relies
            // on.
            auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
            pixels.insert(pixels.end(), row, row + width * 3);
        }
        SDL_FreeSurface(rgb);
    }

    // Brightness from 0 to 255. The weights add up to 1000, so white stays 255, while pure green
    // gives 587 * 255 / 1000 = 149 in whole numbers. x and y must lie inside the picture, as
    // nothing here checks them.
    int Luma(int x, int y) const {
        // Three bytes a pixel, row after row: in a picture 540 wide, x = 10 and y = 2 start at
        // byte (2 * 540 + 10) * 3 = 3270.
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
    }

    // Spread of brightness over the whole picture: near 0 for a blank or single-colour frame.
    double LumaSpread() const {
        double sum = 0.0;
        double squares = 0.0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double l = Luma(x, y);
                sum += l;
                squares += l * l;
            }
        }
        double n = static_cast<double>(width) * height;
        // The standard deviation, as the mean of the squares less the square of the mean. Half
        // black and half white gives 32512.5 - 127.5 * 127.5 = 16256.25, a spread of 127.5.
        // Rounding can push the difference of a plain frame just below 0, which max catches before
        // the root. For an empty picture the difference is not a number, and with 0.0 as the first
        // argument max returns 0.0.
        return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
    }

    // Light pixels right beside a dark one in the rows from top to bottom: the strokes of outlined
    // letters make many, flat artwork few.
    int LetterEdges(int top, int bottom) const {
        int edges = 0;
        for (int y = top; y < bottom; ++y) {
            // Two columns are left out at each side, so that x - 2 and x + 2 stay within the row.
            for (int x = 2; x + 2 < width; ++x) {
                if (Luma(x, y) < 225) {
                    continue;
                }
                // Looking two pixels away allows for a blended pixel between a letter and its
                // outline: with brightnesses 30, 150 and 240 in a row, the 240 still counts. A
                // light pixel counts once, even with dark ones on both sides.
                bool darkBeside = std::min({Luma(x - 1, y), Luma(x - 2, y), Luma(x + 1, y), Luma(x + 2, y)}) < 80;
                edges += darkBeside ? 1 : 0;
            }
        }
        return edges;
    }

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

TEST_F(QuillfernRun, DrawsTheMainScreenAndSavesTheGameOnQuit) {
    std::filesystem::path shot = folder / "main.png";
    // A first start: the introduction's pages are left at once for the main screen.
    std::ofstream(folder / "past-pages.txt") << "7.5 back\n";
    ProgramRun run = Quillfern({"--headless", "--data-dir", (folder / "data").string(), "--screenshot", shot.string(),
                                "--script", (folder / "past-pages.txt").string(), "--seconds", "9.5"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("first frame after"), std::string::npos) << run.output;
    // The line break is part of the search, so that a longer path that merely begins with the
    // expected folder does not match.
    EXPECT_NE(run.output.find("Assets from " + ExpectedAssets().string() + "\n"), std::string::npos) << run.output;

    Picture picture(shot);
    // This also catches a screenshot that is missing or unreadable, whose width is 0; the message
    // then carries the image library's reason.
    ASSERT_EQ(picture.width, 540) << IMG_GetError();
    ASSERT_EQ(picture.height, 960);
    EXPECT_GT(picture.LumaSpread(), 20.0) << "not a blank frame";
    // The header holds the counters: a tenth of the screen's height from the top.
    // Drawn without its labels it has about a tenth of the letter edges it has with them.
    EXPECT_GT(picture.LetterEdges(0, picture.height / 10), 100) << "the header shows its counters";

    std::string error;
    // Loaded to learn dataName, the key the game is saved under. It comes from the source tree
    // even when Program() names another copy, so that copy has to use the same key.
    auto configuration = Configuration::Load((kAssets / "config" / "configuration.json").string(), &error);
    ASSERT_TRUE(configuration) << error;
    std::filesystem::path saveFile = folder / "data" / SqlitePreferenceStore::kFileName;
    // Checked before the store is opened, so that a save file that was never written shows up as
    // just that.
    ASSERT_TRUE(std::filesystem::exists(saveFile));
    auto store = SqlitePreferenceStore::Open(saveFile, &error);
    ASSERT_TRUE(store) << error;
    std::string save = store->GetString(configuration->general.dataName);
    EXPECT_NE(save.find("\"restaurant\""), std::string::npos) << "the saved game: " << save.substr(0, 200);
}

TEST_F(QuillfernRun, AScriptedTapOpensTheSettings) {
    std::ofstream(folder / "session.txt") << "# past the introduction, then the settings, once the main screen is up\n"
                                             "9.2 tap Popup Canvas/OnBoardingScreen/SkipButton\n9.5 tap SettingsButton\n";
    ProgramRun run = Quillfern({"--headless", "--backend", "off", "--data-dir", (folder / "data").string(), "--script",
                                (folder / "session.txt").string(), "--seconds", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Script line 3: tap \"SettingsButton\""), std::string::npos) << run.output;
    std::ifstream events(folder / "data" / "analytics.jsonl");
    std::string line;
    bool shown = false;
    while (std::getline(events, line)) {
        // Once a matching line is found, shown stays true whatever follows.
        shown = shown || line.find("\"value\":\"Settings\"") != std::string::npos;
    }
    EXPECT_TRUE(shown) << "the settings screen reported its visit";
}

// The shipped demo of the chain: every scripted step reaches what it names, and in a minute of
// play the fruit goes the whole way from two branches to money.
TEST_F(QuillfernRun, TheChainDemoSellsFruitFromTwoBranches) {
    std::filesystem::path shot = folder / "chain.png";
    std::filesystem::path demo = std::filesystem::path(QF_SOURCE_DIR) / "demos" / "chain.txt";
    ProgramRun run = Quillfern({"--headless", "--backend", "off", "--data-dir", (folder / "data").string(), "--script",
                                demo.string(), "--seconds", "66", "--screenshot", shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // None of these phrases may be in the log; the one that was found is put ahead of the output
    // in the failure message.
    for (const char* refused : {"no active node", "takes no developer command", "reaches \""}) {
        EXPECT_EQ(run.output.find(refused), std::string::npos) << refused << "\n" << run.output;
    }
    EXPECT_NE(run.output.find("dev hire silo 2 1\n"), std::string::npos) << run.output;
    EXPECT_GT(Picture(shot).LumaSpread(), 20.0);

    std::string error;
    auto configuration = Configuration::Load((kAssets / "config" / "configuration.json").string(), &error);
    ASSERT_TRUE(configuration) << error;
    auto store = SqlitePreferenceStore::Open(folder / "data" / SqlitePreferenceStore::kFileName, &error);
    ASSERT_TRUE(store) << error;
    std::optional<Database> saved = DatabaseJson::FromText(store->GetString(configuration->general.dataName), &error);
    ASSERT_TRUE(saved) << error;
    // Fatal, unlike the next check: with the wrong number of branches the rest of the save says
    // little.
    ASSERT_EQ(saved->restaurant[0].kitchen.size(), 2u);
    EXPECT_EQ(saved->restaurant[0].profile.size(), 3u);
    EXPECT_GT(saved->cash, configuration->general.startCash) << "the sellers sold fruit";
}

// The saved game of a data folder, as the program left it.
std::optional<Database> SavedGame(const std::filesystem::path& data, const Configuration& configuration) {
    std::string error;
    auto store = SqlitePreferenceStore::Open(data / SqlitePreferenceStore::kFileName, &error);
    if (!store) {
        // An ASSERT cannot leave a function that returns a value, so the failure is recorded and
        // an empty result returned. Callers have to assert on it before they look inside.
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    std::optional<Database> saved = DatabaseJson::FromText(store->GetString(configuration.general.dataName), &error);
    EXPECT_TRUE(saved) << error;
    return saved;
}

// A new player's first minutes from an empty tree, every step a tap, a turn of the wheel or Back:
// five branches, fairies at work, upgraded stations and the first clouds clearing; loaded again,
// the save shows the same progress.
TEST_F(QuillfernRun, TheNewPlayerDemoGrowsFiveBranchesAndStartsTheFirstClearing) {
    std::filesystem::path shot = folder / "new-player.png";
    std::filesystem::path demo = std::filesystem::path(QF_SOURCE_DIR) / "demos" / "new-player.txt";
    const std::string data = (folder / "data").string();
    // The script's steps come at set times, so the seed is fixed to keep chance from changing what
    // they meet.
    ProgramRun run = Quillfern({"--headless", "--backend", "off", "--seed", "7", "--data-dir", data, "--script",
                                demo.string(), "--seconds", "760", "--screenshot", shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("takes no developer command"), std::string::npos);
    EXPECT_GT(Picture(shot).LumaSpread(), 20.0);

    std::string error;
    auto configuration = Configuration::Load((kAssets / "config" / "configuration.json").string(), &error);
    ASSERT_TRUE(configuration) << error;
    std::optional<Database> played = SavedGame(folder / "data", *configuration);
    ASSERT_TRUE(played);
    // A reference into played, which stays untouched while the second run's save is read into
    // loaded; the comparisons below need both.
    const Restaurant& world = played->restaurant[0];
    ASSERT_EQ(world.kitchen.size(), 5u);
    EXPECT_EQ(world.barrier.state, BarrierState::Process) << "the first clearing runs";
    EXPECT_GE(world.profile.size(), 3u) << "the first branch, the lift and the silo have fairies";
    EXPECT_GT(world.elevator.level, 1);
    EXPECT_GT(world.restaurant.level, 1);
    // The steps may be stored in any order and among others; each one only has to be there.
    for (int step : {1, 2, 3, 4}) {
        EXPECT_NE(std::find(played->tutorialCompleted.begin(), played->tutorialCompleted.end(), step),
                  played->tutorialCompleted.end())
            << "guided step " << step;
    }

    // No script this time: the game loads the save, runs for three seconds and quits. What is
    // compared below has therefore been through a load as well as the first save.
    ProgramRun again = Quillfern({"--headless", "--backend", "off", "--data-dir", data, "--seconds", "3"}, "again.log");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    std::optional<Database> loaded = SavedGame(folder / "data", *configuration);
    ASSERT_TRUE(loaded);
    const Restaurant& reloaded = loaded->restaurant[0];
    // Fatal, because the loop below uses the old save's count to index the new save's branches.
    ASSERT_EQ(reloaded.kitchen.size(), world.kitchen.size());
    for (std::size_t floor = 0; floor < world.kitchen.size(); ++floor) {
        EXPECT_EQ(reloaded.kitchen[floor].level, world.kitchen[floor].level) << "branch " << floor + 1;
    }
    EXPECT_EQ(reloaded.profile.size(), world.profile.size());
    EXPECT_EQ(reloaded.elevator.level, world.elevator.level);
    EXPECT_EQ(reloaded.restaurant.level, world.restaurant.level);
    EXPECT_EQ(reloaded.barrier.state, BarrierState::Process);
    // The clearing goes on with time, so the remainder may have shrunk by now but must not have
    // grown.
    EXPECT_LE(reloaded.barrier.unlockRemaining, world.barrier.unlockRemaining);
    // Not an exact comparison, since the tree may earn something during the second run.
    EXPECT_GE(loaded->cash, played->cash) << "nothing was lost on loading";
}

// A new player's first visit: the introduction's pages, the six guided steps, a spin, a toucan's
// basket and its free spin, a badge confirmed; quit, and two hours later the tree's earnings of the
// absence are offered.
TEST_F(QuillfernRun, TheFirstTimeDemoLeadsThroughTheIntroductionTheStepsAndTheRewards) {
    std::filesystem::path demo = std::filesystem::path(QF_SOURCE_DIR) / "demos" / "first-time.txt";
    const std::string data = (folder / "data").string();
    ProgramRun run = Quillfern({"--headless", "--backend", "off", "--seed", "7", "--data-dir", data, "--script",
                                demo.string(), "--seconds", "150"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("no active node"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(" reaches \""), std::string::npos) << "every tap reached what it named\n" << run.output;

    std::ifstream events(folder / "data" / "analytics.jsonl");
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function. The whole file is taken as one text, as the searches below do not depend on
    // lines or their order.
    std::string all((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
    for (const char* page : {"Onboarding0", "Onboarding1", "Onboarding2", "Onboarding3", "Onboarding4"}) {
        // The quotes belong to the search, so that a longer name beginning with the same letters
        // does not pass for this one.
        EXPECT_NE(all.find(std::string("\"") + page + "\""), std::string::npos) << page;
    }
    EXPECT_NE(all.find("\"FirstOnboarding\""), std::string::npos);
    for (const char* step : {"Step1", "Step2", "Step3", "Step4", "Step6"}) {
        EXPECT_NE(all.find(std::string("\"") + step + "\""), std::string::npos) << step;
    }
    EXPECT_NE(all.find("Free_Spin_CTA_Claim_No_Ad"), std::string::npos) << "the basket's free spin was claimed";

    std::string error;
    auto store = SqlitePreferenceStore::Open(folder / "data" / SqlitePreferenceStore::kFileName, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->GetInt("CatchToucan", 0), 1);
    EXPECT_EQ(store->GetInt("totalSpin", 0), 2) << "one paid spin and the free one";
    EXPECT_EQ(store->GetInt("Badge2", 0), 1) << "the sloth's badge, for the third branch";
    EXPECT_EQ(store->GetInt("BadgeRedeemed2", 0), 1);
    EXPECT_GE(store->GetFloat("TreeCount", 0.0f), 0.2f) << "the badge paid its tree coins";
    // Lets go of the store before the next run works on the same file.
    store.reset();

    // The same data folder with the clock 7200 seconds ahead stands for a return after two hours,
    // without waiting for them.
    ProgramRun later = Quillfern({"--headless", "--backend", "off", "--data-dir", data, "--clock-offset", "7200",
                                  "--seconds", "12"},
                                 "later.log");
    ASSERT_EQ(later.exitCode, 0) << later.output;
    EXPECT_NE(later.output.find("Offline earnings offered: "), std::string::npos) << later.output;
}

TEST_F(QuillfernRun, ABrokenConfigurationFileStopsTheGameWithAMessage) {
    std::filesystem::create_directories(folder / "assets" / "config");
    // The text breaks off after a key, so it is no valid JSON. The temporary stream closes at the
    // end of this statement, so the file is complete before the program starts.
    std::ofstream(folder / "assets" / "config" / "configuration.json") << "{\"general\": ";
    ProgramRun run = Quillfern({"--headless", "--assets", (folder / "assets").string(), "--data-dir",
                                (folder / "data").string(), "--seconds", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("configuration.json is not usable"), std::string::npos) << run.output;
}

TEST_F(QuillfernRun, AConfigurationPathThatIsAFolderIsReportedAsOne) {
    // This creates a folder under the name of the configuration file. Some systems let a folder be
    // opened like a file and fail only when it is read, so it needs a check of its own to be
    // reported as one.
    std::filesystem::create_directories(folder / "assets" / "config" / "configuration.json");
    ProgramRun run = Quillfern({"--headless", "--assets", (folder / "assets").string(), "--data-dir",
                                (folder / "data").string(), "--seconds", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("configuration.json is not usable: it is a folder"), std::string::npos) << run.output;
}

TEST_F(QuillfernRun, ADamagedPreferenceFileIsKeptAsItWasAndANewGameStarts) {
    std::filesystem::create_directories(folder / "data");
    std::filesystem::path file = folder / "data" / SqlitePreferenceStore::kFileName;
    std::string damaged(30000, '\0');
    // A fixed seed, and a generator whose sequence the C++ standard lays down, give the same
    // damaged file in each run of the test.
    std::mt19937 random(8);
    for (char& byte : damaged) {
        // Keeps the lowest eight bits of each draw, so 0x1234 would give the byte 0x34.
        byte = static_cast<char>(random() & 0xff);
    }
    std::ofstream(file, std::ios::binary) << damaged;

    ProgramRun run = Quillfern({"--headless", "--backend", "off", "--data-dir", (folder / "data").string(),
                                "--seconds", "9.5"});

    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("is damaged (file is not a database); it is kept as"), std::string::npos) << run.output;
    std::vector<std::filesystem::path> kept;
    // The exact name of the kept copy is not assumed, only that it contains ".damaged-".
    for (const auto& entry : std::filesystem::directory_iterator(folder / "data")) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            kept.push_back(entry.path());
        }
    }
    // Exactly one copy, and fatal because kept[0] is read next.
    ASSERT_EQ(kept.size(), 1u);
    // A plain comparison within EXPECT_TRUE, so that a failure does not print 30000 bytes of noise
    // twice.
    EXPECT_TRUE(Bytes(kept[0]) == damaged) << "the damaged file is kept byte for byte";
    std::string error;
    auto configuration = Configuration::Load((kAssets / "config" / "configuration.json").string(), &error);
    ASSERT_TRUE(configuration) << error;
    // The path the damaged file had must now hold a store that opens and has a game in it.
    auto store = SqlitePreferenceStore::Open(file, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_NE(store->GetString(configuration->general.dataName).find("\"restaurant\""), std::string::npos)
        << "a new game is saved in a new store";
}

TEST_F(QuillfernRun, ASecondStartOnTheSameDataFolderHandsItsLinkToTheRunningGame) {
    const std::string data = (folder / "data").string();
    const std::string link = "quillfern://open?ref=R8xQ";
    // Started without --seconds, so it plays until it is told to stop. If an assertion leaves the
    // test early, the destructor kills it.
    RunningProgram first(Program(), {"--headless", "--backend", "off", "--data-dir", data}, folder / "first.log");
    ASSERT_TRUE(first.started());
    // Without this wait the second start could reach the data folder first and become the running
    // game itself.
    ASSERT_TRUE(first.WaitForOutput("first frame after", kPatienceSeconds)) << first.Output();

    // With --seconds, a second start that wrongly plays on ends by itself instead of hanging the test.
    ProgramRun second = Quillfern({"--headless", "--seconds", "30", "--data-dir", data, "--link", link}, "second.log");
    ProgramRun third = Quillfern({"--headless", "--seconds", "30", "--data-dir", data}, "third.log");

    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("Quillfern is already running on " + data), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("the link " + link + " was handed to it"), std::string::npos) << second.output;
    // Both later starts use the folder of the first game; the missing first frame shows that this
    // one ended without playing.
    EXPECT_EQ(second.output.find("first frame after"), std::string::npos) << "the second start opens no window";
    EXPECT_EQ(third.exitCode, 0) << third.output;
    EXPECT_NE(third.output.find("it was asked to come to the front"), std::string::npos) << third.output;
    // The first game writes these lines in its own time, possibly after the other starts have
    // ended, so they are waited for. Each wait searches the whole log from its beginning, so it
    // does not matter which line came first.
    EXPECT_TRUE(first.WaitForOutput("Link from a second start: " + link, kPatienceSeconds)) << first.Output();
    EXPECT_TRUE(first.WaitForOutput("A second start asked this game to come to the front", kPatienceSeconds))
        << first.Output();

    // An exit code of 0 shows that the game handles SIGTERM and quits in order; had the signal
    // simply ended it, Stop would return 128 + 15 = 143.
    EXPECT_EQ(first.Stop(), 0) << first.Output();
    EXPECT_NE(first.Output().find("Quit after"), std::string::npos) << first.Output();
    // Runs only after Stop has waited for the first game's end, so anything still holding the
    // folder now was left behind by it.
    ProgramRun afterwards = Quillfern({"--headless", "--backend", "off", "--data-dir", data, "--seconds", "1"},
                                      "afterwards.log");
    EXPECT_EQ(afterwards.exitCode, 0) << afterwards.output;
    EXPECT_EQ(afterwards.output.find("already running"), std::string::npos) << "the folder is free once the game ends";
}

TEST_F(QuillfernRun, ABackendThatDoesNotAnswerIsMentionedAtStart) {
    // The port was just let go, so a connection to it should find no listener.
    std::string address = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort());
    ProgramRun run = Quillfern({"--headless", "--backend", address, "--data-dir", (folder / "data").string(),
                                "--seconds", "5"});
    // A silent backend is no reason to fail: the game plays its five seconds and ends normally.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("The backend at " + address + " does not answer"), std::string::npos) << run.output;
}

// One command line the program has to refuse. name becomes part of the test's name, so it must be
// unique and made of letters and digits; message is a fragment the output has to contain, not the
// whole line.
struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

// Adds the parameter to the fixture, which TEST_P needs, and keeps the scratch folder and
// Quillfern of the base class.
class QuillfernArguments : public QuillfernRun, public testing::WithParamInterface<BadArguments> {};

TEST_P(QuillfernArguments, AreRefusedWithAMessage) {
    std::vector<std::string> arguments{"--headless", "--data-dir", (folder / "data").string()};
    // The bad arguments follow a command line that is otherwise in order, so that the refusal can
    // be put down to them.
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    ProgramRun run = Quillfern(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

// The last argument names each case after its name field instead of a number. The full name then
// contains a '/', which SetUp replaces before it names the folder. "--seconds=-2" is a single word
// so that -2 cannot be taken for an option of its own.
INSTANTIATE_TEST_SUITE_P(CommandLine, QuillfernArguments, testing::Values(
    BadArguments{"TinyWindow", {"--size", "10x10"}, "--size takes WxH"},
    BadArguments{"WindowBelowTheSmallest", {"--size", "100x100"}, "--size takes WxH from 180x320"},
    BadArguments{"UnknownLogLevel", {"--log-level", "loud"}, "--log-level takes trace, debug, info"},
    BadArguments{"ScreenshotOfAnotherFormat", {"--screenshot", "x.jpg", "--seconds", "1"}, "ending in .png"},
    BadArguments{"SizeWithoutCross", {"--size", "540"}, "--size takes WxH"},
    BadArguments{"ScreenshotWithoutSeconds", {"--screenshot", "x.png"}, "--screenshot needs --seconds"},
    BadArguments{"NegativeSeconds", {"--seconds=-2"}, "--seconds takes"},
    BadArguments{"UnknownBackend", {"--backend", "carrier-pigeon"}, "unknown backend"},
    BadArguments{"MissingScript", {"--script", "/nonexistent/demo.txt"}, "cannot read /nonexistent/demo.txt"},
    BadArguments{"UnknownOption", {"--fly"}, "fly"}),
    [](const testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

TEST_F(QuillfernRun, HelpListsTheOptions) {
    ProgramRun run = Quillfern({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--data-dir", "--size", "--headless", "--screenshot", "--seconds", "--script",
                               "--backend", "--link", "--assets", "--font", "--bold-font", "--log-level"}) {
        // The option's name is added to the failure message, since the loop would otherwise not
        // tell which one the help lacks.
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    }
}

}  // namespace
