/*
 * Checks the leaderboard popup by playing the game in a harness with a fake backend and reading
 * what the screen then shows. A test writes user records into the backend's database, launches the
 * game, sets the signed-in user by hand, and opens the board either by tapping through the
 * information screen or by calling the controller. The board's requests are answered while frames
 * run, so labels are read after a Run that follows the tap. Results are read back by node path:
 * the list rows, the player's own line, the warning popup and the rename panel. Tests that go
 * through several launches build a new harness for each case instead of using the fixture's.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "online/AuthController.h"
#include "online/LeaderboardController.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"

namespace {

constexpr const char* kPopup = "LeaderboardPopup";
// The rows of the list are the direct children of this node, which is what Rows walks.
constexpr const char* kList = "LeaderboardPopup/Panel/ListFrame/TopPlayers";

class LeaderboardTest : public ::testing::Test {
protected:
    // Written before StartGame so that the launch finds it in the store. Tests that build their
    // own harness have to repeat it.
    void SetUp() override { game.store.SetInt("OnBoardingScreen", 1); }

    // The record goes in exactly as given: a field left out here is missing in the database too,
    // which the tests of incomplete records rely on.
    void AddUser(const std::string& uid, const nlohmann::json& record) { game.backend.database.Write("users/" + uid, record); }
    // The user is set directly, without a sign-in, and after the launch has had half a second to
    // run. The default uid is also the database key of the player's own record and ends up in the
    // shared link, so tests that write "users/playerUid" depend on it.
    void Start(const std::string& name = "Fern", const std::string& uid = "playerUid") {
        game.StartGame();
        game.Run(0.5);
        AuthController::Instance().User = BackendUser{uid, name, false};
    }
    // Opens it as a player does, from the information screen.
    void Open() {
        // The ASSERT macros return without a value, so this helper has to be void. A failure here
        // leaves Open alone; the calling test carries on with its own checks.
        ASSERT_TRUE(game.Tap("InfoButton"));
        game.Run(1.0);
        ASSERT_TRUE(game.Tap("InfoScreen/Panel/LeaderboardButton"));
        game.Run(1.0);
    }
    // Gives one string per row in list order, such as "2. Ash | 350". The rank number is part of
    // the name label, so comparing the result checks rank, name, coins and order together. A list
    // without rows gives an empty vector.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (Node* row : game.Find(kList).children()) {
            rows.push_back(row->FindPath("UserName")->GetComponent<Text>()->text + " | " +
                           row->FindPath("TreeCoin/PlayerTreeCoin")->GetComponent<Text>()->text);
        }
        return rows;
    }
    std::string Line(const char* part) { return game.TextOf(std::string(kPopup) + "/Panel/PlayerLine/" + part).text; }
    // Looks the controller up in the running scene, so it needs a Start before it.
    LeaderboardController& board() { return *game.scene().FindObjectOfType<LeaderboardController>(); }

    GameHarness game;
};

// Coins are a hundred times the trees: 7.25 trees show as 725, 3.5 as 350 and 0.4 as 40. A missing
// name (u2) and an empty one (u3) both become Guest, while u4, with no tree count, gets no row at
// all.
TEST_F(LeaderboardTest, FewerThanFiveUsersAreListedMostTreesFirstWithGuestForAMissingName) {
    AddUser("u1", {{"name", "Ash"}, {"totaltrees", 3.5}});
    AddUser("u2", {{"totaltrees", 7.25}});
    AddUser("u3", {{"name", ""}, {"totaltrees", 0.4}});
    AddUser("u4", {{"name", "NoTrees"}});
    Start();
    Open();
    ASSERT_TRUE(game.Shows(kPopup));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Guest | 725", "2. Ash | 350", "3. Guest | 40"}));
    EXPECT_TRUE(game.Shows("LeaderboardPopup/Panel/Crawn"));
    EXPECT_FALSE(game.Shows("LeaderboardPopup/Panel/ListFrame/Top5Loader"));
    EXPECT_FALSE(game.Shows("LeaderboardPopup/Panel/ListFrame/RefreshButton"));
}

TEST_F(LeaderboardTest, TheTopFiveOfManyAndEqualCountsByLaterKeyFirst) {
    for (int i = 0; i < 8; ++i) {
        // u0 and u1 tie at 9 trees and the others have as many trees as their number, from 2 to 7.
        // The later key wins the tie, so P1 stands above P0, and P7, P6 and P5 fill the remaining
        // places; P4 down to P2 are left out.
        AddUser("u" + std::to_string(i), {{"name", "P" + std::to_string(i)}, {"totaltrees", i < 2 ? 9.0 : i}});
    }
    Start();
    Open();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. P1 | 900", "2. P0 | 900", "3. P7 | 700", "4. P6 | 600",
                                                 "5. P5 | 500"}));
}

TEST_F(LeaderboardTest, ThePlayerLineShowsTheCutNameTheTreesTheCoinsAndTheRank) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // The cut counts characters, not bytes. In UTF-8 the accented letters take two bytes each, so
    // a cut after 15 bytes would end the third name at "Fran", whereas 15 characters reach
    // "Franço".
    const Case cases[] = {
        {"SixteenLettersAb", "SixteenLettersA..."},
        {"FifteenLettersA", "FifteenLettersA"},
        {"\u00c9l\u00e9onore-Fran\u00e7oise", "\u00c9l\u00e9onore-Fran\u00e7o..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name and the tree count must be in place before the launch, so each case starts a
        // new game. The fixture's own game is not started in this test.
        GameHarness fresh;
        fresh.store.SetInt("OnBoardingScreen", 1);
        fresh.store.SetFloat("TreeCount", 12.3456f);
        fresh.backend.database.Write("users/top", {{"name", "Top"}, {"totaltrees", 50.0}});
        // The same float, widened, so the record equals the TreeCount in the store exactly. A
        // plain 12.3456 would be a slightly different double.
        fresh.backend.database.Write("users/playerUid", {{"name", c.name}, {"totaltrees", static_cast<double>(12.3456f)}});
        fresh.backend.database.Write("users/low", {{"name", "Low"}, {"totaltrees", 1.0}});
        fresh.StartGame();
        fresh.Run(0.5);
        AuthController::Instance().User = BackendUser{"playerUid", c.name, false};
        // A whole tree earns a badge whose popup covers the screen: the board is opened directly.
        fresh.scene().FindObjectOfType<LeaderboardController>()->ShowLeaderboard();
        fresh.Run(1.0);
        const std::string line = std::string(kPopup) + "/Panel/PlayerLine/";
        EXPECT_EQ(fresh.TextOf(line + "PlayerName").text, c.shown);
        // The trees are shown whole, and the coins below drop their fraction: 12.3456 trees make
        // 1234.56 coins, shown as 1234 and not rounded up to 1235.
        EXPECT_EQ(fresh.TextOf(line + "TotalTreePlanted").text, "You\u2019ve Planted 12 <b>REAL</b> Trees");
        EXPECT_EQ(fresh.TextOf(line + "PlayerCoins").text, "1234");
        // Top has 50 trees and Low has 1, so the player's 12.3 come second.
        EXPECT_EQ(fresh.TextOf(line + "PlayerRank").text, "Rank: 2");
        EXPECT_TRUE(fresh.Shows(line + "PlayerRank"));
        EXPECT_FALSE(fresh.Shows(line + "RankLoader"));
    }
}

TEST_F(LeaderboardTest, OfflineTheBoardDoesNotOpenAndSaysWhy) {
    Start();
    // The connection is dropped after the launch, so what is tested is the opening of the board
    // and not an offline start. Both taps in Open still have to land; it is the popup that stays
    // away.
    game.backend.network.connected = false;
    Open();
    EXPECT_FALSE(game.Shows(kPopup));
    EXPECT_TRUE(game.Shows("WarningPopup"));
    EXPECT_EQ(game.TextOf("WarningPopup/Warning").text, "No Internet Connection");
}

TEST_F(LeaderboardTest, AFailedListOffersRefreshAndAChangeWhileOpenWaitsForIt) {
    AddUser("u1", {{"name", "Ash"}, {"totaltrees", 3.0}});
    Start();
    // Set after Start, so the launch itself meets a working database. Requests go on failing until
    // the text is cleared below.
    game.backend.database.failWith = "unavailable";
    Open();
    EXPECT_TRUE(game.Shows("LeaderboardPopup/Panel/ListFrame/RefreshButton"));
    EXPECT_FALSE(game.Shows("LeaderboardPopup/Panel/ListFrame/Top5Loader"));
    // Both loaders must go away on a failure, or the board would seem to be still waiting for an
    // answer.
    EXPECT_FALSE(game.Shows("LeaderboardPopup/Panel/PlayerLine/RankLoader"));
    EXPECT_TRUE(Rows().empty());

    game.backend.database.failWith.clear();
    ASSERT_TRUE(game.Tap("LeaderboardPopup/Panel/ListFrame/RefreshButton"));
    game.Run(0.5);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Ash | 300"}));

    // Birch would rank above Ash, but the open board keeps its single row until a refresh asks
    // again.
    AddUser("u2", {{"name", "Birch"}, {"totaltrees", 5.0}});
    game.Run(1.0);
    EXPECT_EQ(Rows().size(), 1u) << "nothing is added while the board is open";
    // Two quick refreshes: only the last one's answer is shown.
    board().ClickOnRefreshButton();
    // No frame runs between the two calls, so the second refresh starts before the first has been
    // shown. If both answers were added, the list would hold four rows instead of two.
    board().ClickOnRefreshButton();
    game.Run(0.5);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Birch | 500", "2. Ash | 300"}));
}

TEST_F(LeaderboardTest, RenamingToTheSameOrAnEmptyNameChangesNothingAndSaysWhy) {
    struct Case {
        const char* typed;
        const char* warning;  // "" when the name is taken
        const char* shown;
    };
    // Three refused names and one accepted. The last is cut after 15 characters like any other,
    // and the fifteenth is the space after "The", so that space stays in front of the dots.
    const Case cases[] = {
        {"Fern", "That is your name already", "Fern"},
        {"", "Your name needs at least one letter", "Fern"},
        {"   ", "Your name needs at least one letter", "Fern"},
        {"Birch Bark The Seventeenth", "", "Birch Bark The ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GameHarness fresh;
        fresh.store.SetInt("OnBoardingScreen", 1);
        fresh.backend.database.Write("users/playerUid", {{"name", "Fern"}, {"totaltrees", 1.0}});
        fresh.StartGame();
        fresh.Run(0.5);
        AuthController::Instance().User = BackendUser{"playerUid", "Fern", false};
        ASSERT_TRUE(fresh.Tap("InfoButton"));
        fresh.Run(1.0);
        ASSERT_TRUE(fresh.Tap("InfoScreen/Panel/LeaderboardButton"));
        fresh.Run(1.0);
        ASSERT_TRUE(fresh.Tap("LeaderboardPopup/Panel/PlayerLine/EditNameButton"));
        fresh.Run(0.5);
        ASSERT_TRUE(fresh.Shows("LeaderboardPopup/Panel/UsernamePannel"));
        auto* field =
            fresh.Find("UsernamePannel/UsernameFieldParent/UsernameFieldBox/UsernameField").GetComponent<InputField>();
        // The field opens with the current name in it, so saving without typing is the "already
        // yours" case.
        EXPECT_EQ(field->text, "Fern");
        // Replaces the whole text at once, standing in for the typing.
        field->text = c.typed;
        // Counted once the board is open, so the requests that filled it are not held against the
        // rename.
        std::size_t writes = fresh.backend.database.requests.size();
        ASSERT_TRUE(fresh.Tap("UsernamePannel/UsernameFieldParent/SaveNameButton"));
        fresh.Run(1.0);
        // The panel closes whether the name was taken or refused.
        EXPECT_FALSE(fresh.Shows("LeaderboardPopup/Panel/UsernamePannel"));
        EXPECT_EQ(fresh.TextOf("LeaderboardPopup/Panel/PlayerLine/PlayerName").text, c.shown);
        if (*c.warning != '\0') {
            EXPECT_EQ(fresh.TextOf("WarningPopup/Warning").text, c.warning);
            EXPECT_EQ(fresh.backend.database.requests.size(), writes) << "the cloud is not asked";
            EXPECT_TRUE(fresh.backend.database.Value("users/playerUid/name") == "Fern");
        } else {
            // The full typed name is stored; cutting it to 15 characters is a matter of display.
            EXPECT_TRUE(fresh.backend.database.Value("users/playerUid/name") == c.typed);
        }
    }
}

TEST_F(LeaderboardTest, TheNameFieldsTextKeepsOffTheEdgesOfItsFrame) {
    AddUser("playerUid", {{"name", "Fern"}, {"totaltrees", 1.0}});
    Start();
    Open();
    ASSERT_TRUE(game.Tap("LeaderboardPopup/Panel/PlayerLine/EditNameButton"));
    game.Run(0.5);
    Node& field = game.Find("UsernamePannel/UsernameFieldParent/UsernameFieldBox/UsernameField");
    ASSERT_NE(field.GetComponent<InputField>(), nullptr);
    EXPECT_EQ(game.FocusedField(), field.GetComponent<InputField>()) << "the rename takes the typing at once";
    ASSERT_NE(field.parent(), nullptr);
    const Node& frame = *field.parent();
    // Both in the frame's own units, from its left and right edges.
    float frameLeft = -frame.pivot().x * frame.size().x;
    // A node's left edge lies pivot times width to the left of its position. With a frame 400 wide
    // and a field 360 wide, both with pivot 0.5 and the field at x = 0, the edges are -200 and
    // -180, which leaves a margin of 20.
    float fieldLeft = field.localPosition().x - field.pivot().x * field.size().x;
    float left = fieldLeft - frameLeft;
    float right = (frameLeft + frame.size().x) - (fieldLeft + field.size().x);
    EXPECT_GE(left, 20.0f) << "the text starts clear of the frame's rounded edge";
    EXPECT_FLOAT_EQ(left, right);
    EXPECT_TRUE(game.Tap("UsernamePannel/UsernameFieldParent/UsernameFieldBox/UsernameField"))
        << "the field takes the finger, not its frame";
}

TEST_F(LeaderboardTest, GenerateStringCutsAfterFifteenCharacters) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // Fifteen characters is the longest name left whole; the sixteenth brings the dots. The last
    // case is 15 characters but 30 bytes in UTF-8, so a count of bytes would cut it.
    const Case cases[] = {
        {"", ""},
        {"Fern", "Fern"},
        {"FifteenLettersA", "FifteenLettersA"},
        {"SixteenLettersAb", "SixteenLettersA..."},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeaderboardController::GenerateString(c.name), c.shown) << c.name;
    }
}

TEST_F(LeaderboardTest, TheBoardsShareButtonSharesTheReferralLink) {
    Start();
    Open();
    ASSERT_TRUE(game.Tap("LeaderboardPopup/Panel/LeaderboardShareButton"));
    game.Run(0.5);
    ASSERT_EQ(game.system.shared.size(), 1u);
    // The link is the game page's address with the player's uid as its query, so the uid given to
    // Start shows up here.
    EXPECT_EQ(game.backend.links.requests.at(0).link, game.backend.links.GamePageUrl() + "?playerUid");
    ASSERT_TRUE(game.Tap("LeaderboardPopup/Panel/CloseButton"));
    // Read straight after the tap, with no frame run: closing takes effect at once.
    EXPECT_FALSE(game.Shows(kPopup));
}

}  // namespace
