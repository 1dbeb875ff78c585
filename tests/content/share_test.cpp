/*
 * Follows a shared link through the game, from the request for a short link and the text handed to
 * the system, to the referral a new player brings in and the tree coins the sharer claims. A
 * referral gives the welcome boost at once, waits in the store until sign-in, then raises the
 * sharer's counter in the database, which the sharer's game turns into coins and sets back to
 * zero. Fake link, database and system services record what the controllers do. Further tests
 * cover the rating prompt at the fifth branch and the developers' coin field.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "hub/GameManager.h"
#include "online/AuthController.h"
#include "online/DatabaseController.h"
#include "online/DynamiclinkController.h"
#include "online/RemoteConfigController.h"
#include "online/TestingTreeCoin.h"
#include "platform/engine/InputField.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/BoostManager.h"
#include "world/BarrierController.h"
#include "world/SpinWheelScreenController.h"
#include "world/TreeController.h"

namespace {

constexpr const char* kPopup = "SharePopup";
// Expected when no message is configured. It has no "?" to fill in, so the tree count does not
// change it.
constexpr const char* kDefaultMessage =
    "Download And Play This Game And Make This World Better Place By Planting A Real Tree.";

// A game of two branches, where the footer shows its share button.
class ShareTest : public ::testing::Test {
protected:
    // Seeds the save without starting the game: tests start it themselves, since some must put a
    // link or a database value in place first.
    void SetUp() override {
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([](Database& database) {
            for (int floor = 0; floor < 2; ++floor) {
                KitchenData branch;
                branch.level = 1;
                branch.floor = floor;
                database.restaurant[0].kitchen.push_back(branch);
            }
        });
    }

    DynamiclinkController& links() { return DynamiclinkController::Instance(); }
    FakeShortLinks& service() { return game.backend.links; }
    void SignIn(const std::string& uid) { AuthController::Instance().User = BackendUser{uid, "Fern", false}; }
    // An empty uid leaves the player signed out. Otherwise the user is set once the scene has run
    // half a second, so start-up happens without one.
    void Start(const std::string& uid = "sharerUid") {
        game.StartGame();
        game.Run(0.5);
        if (!uid.empty()) {
            SignIn(uid);
        }
    }
    void OpenPopup() {
        ASSERT_TRUE(game.Tap("Footer/ShareButton"));
        game.Run(1.0);
        ASSERT_TRUE(game.Shows(kPopup));
    }
    // Picks the boosts by their effective value, so others in the world do not count.
    std::vector<Boost> WelcomeBoosts() {
        std::vector<Boost> found;
        for (const Boost& boost : GameManager::Instance().World().boost.boosts) {
            if (boost.effective == DynamiclinkController::kWelcomeBoostEffective) {
                found.push_back(boost);
            }
        }
        return found;
    }
    // Multiplies in float and cuts the fraction off, so a product of 1799.9 would give 1799
    // seconds.
    int WelcomeSeconds() const {
        return static_cast<int>(std::trunc(static_cast<float>(game.configuration.boost.boostIncomeDuration) *
                                           DynamiclinkController::kWelcomeBoostHours));
    }

    GameHarness game;
};

// How often a screen was reported shown.
int Visits(const GameHarness& game, const std::string& screen) {
    int visits = 0;
    for (const AnalyticsEvent& event : game.Events("screen_view")) {
        visits += GameHarness::Parameter(event, "screen_name") == screen ? 1 : 0;
    }
    return visits;
}

TEST_F(ShareTest, TheSharedTextIsTheShortLinkAndTheMessageForTheTreeCount) {
    struct Case {
        float trees;
        const char* message;  // "" keeps the built-in one
        std::string shared;
    };
    // A count of one or less turns "? Real Tree" into "A Real Tree"; more gives two decimals and a
    // plural, so 2.5 becomes "2.50 Real Trees". The last row shows that the bold tags and the
    // space before the line break are gone from the shared text.
    const Case cases[] = {
        {0.5f, "", kDefaultMessage},
        {2.5f, "", kDefaultMessage},
        {2.5f, "I planted ? Real Tree", "I planted 2.50 Real Trees"},
        {1.0f, "I planted ? Real Tree", "I planted A Real Tree"},
        {0.5f, "I planted ? Real Tree", "I planted A Real Tree"},
        {3.0f, "I planted <b>?</b> Real Tree \nJoin me", "I planted 3.00 Real Trees\nJoin me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trees) + " " + c.message);
        // Each row needs its own store and request list, so the fixture's game is left unstarted.
        GameHarness fresh;
        fresh.store.SetFloat("TreeCount", c.trees);
        if (*c.message != '\0') {
            fresh.store.SetString("sharePopupMessage", c.message);
        }
        fresh.StartGame();
        fresh.Run(0.5);
        AuthController::Instance().User = BackendUser{"sharerUid", "Fern", false};
        DynamiclinkController::Instance().StartDynamicLink(LinkType::Share);
        fresh.Run(0.5);

        ASSERT_EQ(fresh.backend.links.requests.size(), 1u);
        const ShortLinkRequest& request = fresh.backend.links.requests[0];
        EXPECT_EQ(request.link, fresh.backend.links.GamePageUrl() + "?sharerUid") << "the whole query is the uid";
        EXPECT_EQ(request.title, "Quillfern");
        EXPECT_EQ(request.description, "Play Quillfern And Plant Real Trees");
        ASSERT_EQ(fresh.system.shared.size(), 1u);
        EXPECT_EQ(fresh.system.shared[0].subject, "Quillfern");
        // The fake service numbers its links, so the first is "/l/1"; the message follows on the
        // next line.
        EXPECT_EQ(fresh.system.shared[0].text, std::string(FakeShortLinks::kBase) + "/l/1\n" + c.shared);
        std::vector<AnalyticsEvent> shares = fresh.Events("share");
        ASSERT_EQ(shares.size(), 1u);
        // The count is cut to whole trees for the report: 2.5 is sent as "2" and 0.5 as "0".
        EXPECT_EQ(GameHarness::Parameter(shares[0], "item_id"), std::to_string(static_cast<int>(c.trees)));
        EXPECT_EQ(GameHarness::Parameter(shares[0], "method"), "clipboard");
    }
}

TEST_F(ShareTest, TwoQuickTapsOnShareMakeOneLinkAndOneShare) {
    Start();
    OpenPopup();
    ASSERT_TRUE(game.Tap("SharePopup/Panel/ShareLinkButton"));
    ASSERT_TRUE(game.Tap("SharePopup/Panel/ShareLinkButton"));
    game.Run(0.5);
    EXPECT_EQ(service().requests.size(), 1u);
    EXPECT_EQ(game.system.shared.size(), 1u);
    EXPECT_EQ(game.Events("ClickShare").size(), 2u) << "each tap is still reported";

    // Once the link is out, the next tap makes another.
    ASSERT_TRUE(game.Tap("SharePopup/Panel/ShareLinkButton"));
    game.Run(0.5);
    EXPECT_EQ(service().requests.size(), 2u);
    EXPECT_EQ(game.system.shared.size(), 2u);
}

TEST_F(ShareTest, CopyPutsTheLinkOnTheClipboardAndSaysSo) {
    Start();
    OpenPopup();
    ASSERT_TRUE(game.Tap("SharePopup/Panel/CopyLinkButton"));
    game.Run(0.5);
    // Copying puts the bare link there, without the message that sharing adds.
    EXPECT_EQ(game.system.clipboard, std::string(FakeShortLinks::kBase) + "/l/1");
    EXPECT_TRUE(game.Shows("WarningPopup"));
    EXPECT_EQ(game.TextOf("WarningPopup/Warning").text, "Copied");
    EXPECT_TRUE(game.system.shared.empty());
    EXPECT_TRUE(game.Events("share").empty());
}

TEST_F(ShareTest, NoLinkIsMadeOfflineSignedOutOrWhenTheServiceFails) {
    struct Case {
        const char* name;
        bool online;
        bool signedIn;
        const char* failure;
    };
    const Case cases[] = {
        {"offline", false, true, ""},
        {"signed out", true, false, ""},
        {"refused", true, true, "permission_denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        LogCapture log;
        fresh.StartGame();
        fresh.Run(0.5);
        if (c.signedIn) {
            AuthController::Instance().User = BackendUser{"sharerUid", "Fern", false};
        }
        fresh.backend.network.connected = c.online;
        fresh.backend.links.failWith = c.failure;
        DynamiclinkController::Instance().StartDynamicLink(LinkType::Share);
        DynamiclinkController::Instance().StartDynamicLink(LinkType::Copy);
        fresh.Run(0.5);
        EXPECT_TRUE(fresh.system.shared.empty());
        EXPECT_TRUE(fresh.system.clipboard.empty());
        // This flag blocks a second request while one is out. Each way of failing has to leave it
        // set, or later taps would do nothing.
        EXPECT_TRUE(DynamiclinkController::Instance().allowToCreateDynamicLink) << "the next tap may try again";
        // The copy asked while the share's request was out is not asked at all.
        EXPECT_EQ(fresh.backend.links.requests.size(), *c.failure != '\0' ? 1u : 0u);
        EXPECT_EQ(log.Contains("The short link could not be made: permission_denied"), *c.failure != '\0');
    }
}

TEST_F(ShareTest, ABragPreviewsTheBadgeAndSharesTheLinkAlone) {
    Start();
    links().BragBadge("GreenShield");
    links().BragBadge("GreenShield");
    game.Run(0.5);
    ASSERT_EQ(service().requests.size(), 1u);
    EXPECT_EQ(service().requests[0].title, "GreenShield");
    EXPECT_EQ(service().requests[0].imageUrl,
              std::string(FakeShortLinks::kBase) + "/images/tree-badge/GreenShield.jpg");
    ASSERT_EQ(game.system.shared.size(), 1u);
    // The line break after the link stays although no message follows it.
    EXPECT_EQ(game.system.shared[0].text, std::string(FakeShortLinks::kBase) + "/l/1\n");
    EXPECT_TRUE(game.Events("share").empty()) << "a brag earns no share report";

    // A name that is no picture name never reaches an address.
    links().BragBadge("../GreenShield");
    game.Run(0.5);
    EXPECT_EQ(service().requests.size(), 1u);
}

TEST_F(ShareTest, TheSharePopupShowsTheTreesAndHidesTheHeaderWithoutCoins) {
    struct Case {
        float trees;
        const char* coins;
        bool header;
        const char* planted;
    };
    // A tree is a hundred coins, so 0.004 trees is 0.4 coins, shown as "0", and the header is
    // hidden although the tree count is above zero. 2.5 trees show as "250" coins and "2" planted.
    const Case cases[] = {{0.0f, "0", false, ""}, {0.004f, "0", false, ""}, {2.5f, "250", true, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trees);
        GameHarness fresh;
        fresh.store.SetFloat("TreeCount", c.trees);
        fresh.StartGame();
        // Opened directly, because this game is not seeded with the branches that bring up the
        // footer's share button.
        fresh.Find(kPopup).SetActive(true);
        fresh.Run(1.0);
        EXPECT_EQ(fresh.TextOf("SharePopup/Panel/TreeCoins/TreeCoinText").text, c.coins);
        EXPECT_EQ(fresh.Shows("SharePopup/Panel/Header"), c.header);
        if (c.header) {
            EXPECT_EQ(fresh.TextOf("SharePopup/Panel/Header/RealTreePlanted").text, c.planted);
        }
        EXPECT_EQ(Visits(fresh, "SharePopup"), 1);
    }
}

TEST_F(ShareTest, AReferralLinkGivesTheWelcomeBoostOnceAndCreditsTheSharerOnce) {
    // The sharer's counter starts at 0, so the credit can be read as exactly 1.
    game.backend.database.Write("users/abc123/Boost", 0);
    // The link is there before the game starts, as when a link launches it.
    game.backend.links.ReceiveLink(std::string(FakeShortLinks::kBase) + "/play?abc123");
    Start("");
    EXPECT_EQ(game.store.GetInt("isRewardAvailable"), 1);
    std::vector<Boost> welcome = WelcomeBoosts();
    ASSERT_EQ(welcome.size(), 1u);
    EXPECT_EQ(welcome[0].duration, WelcomeSeconds());
    EXPECT_TRUE(game.backend.database.Value("users/abc123/Boost") == 0) << "nobody is credited before sign-in";

    SignIn("newPlayerUid");
    game.Run(0.5);
    EXPECT_TRUE(game.backend.database.Value("users/abc123/Boost") == 1);
    EXPECT_TRUE(game.backend.database.Value("users/abc123/Shared ID/newPlayerUid") == "");
    // The stored referrer goes once the credit is written; left behind, it could be credited again
    // later.
    EXPECT_FALSE(game.store.HasKey(DynamiclinkController::kPendingReferrerKey));

    // A second link, in this run or the next, earns nothing more.
    game.backend.links.ReceiveLink(std::string(FakeShortLinks::kBase) + "/play?abc123");
    game.Run(0.5);
    game.Restart();
    // The next run also starts with a link waiting, so the refusal has to rest on what was saved.
    game.backend.links.ReceiveLink(std::string(FakeShortLinks::kBase) + "/play?abc123");
    game.StartGame();
    game.Run(0.5);
    EXPECT_EQ(WelcomeBoosts().size(), 1u);
    // A second grant would have added its half hour to the running x10.
    EXPECT_LE(WelcomeBoosts()[0].remaining, WelcomeSeconds()) << "the one boost, not a second";
    EXPECT_TRUE(game.backend.database.Value("users/abc123/Boost") == 1);
}

TEST_F(ShareTest, AReferralTakenBeforeSignInIsCreditedAfterARestart) {
    // A start at 4 shows that the credit adds to the counter: 5 is expected, where overwriting
    // would leave 1.
    game.backend.database.Write("users/abc123/Boost", 4);
    // Offline while the link arrives: taking the referral must not need a connection.
    game.backend.network.connected = false;
    game.backend.links.ReceiveLink("quillfern://play?abc123");
    game.backend.network.connected = true;
    Start("");
    EXPECT_EQ(game.store.GetString(DynamiclinkController::kPendingReferrerKey), "abc123");
    game.Restart();
    game.StartGame();
    game.Run(0.5);
    SignIn("newPlayerUid");
    game.Run(0.5);
    EXPECT_TRUE(game.backend.database.Value("users/abc123/Boost") == 5);
    EXPECT_FALSE(game.store.HasKey(DynamiclinkController::kPendingReferrerKey));
}

TEST_F(ShareTest, AReferralLinkIsIgnoredOnceSignedInAndCreditsNobodyWithoutAKey) {
    struct Case {
        const char* name;
        std::string link;
        bool signedIn;
        bool boost;
    };
    // The first row gets neither boost nor credit, the other two get the boost without a credit.
    // "abc/Boost" used as a key would reach below users/abc in the database, so it is not taken as
    // one.
    const Case cases[] = {
        {"signed in on an earlier run", "quillfern://play?abc123", true, false},
        {"no query", "quillfern://play", false, true},
        {"a path in the query", "quillfern://play?abc/Boost", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        fresh.store.SetInt("OnBoardingScreen", 1);
        fresh.backend.database.Write("users/abc123/Boost", 0);
        if (c.signedIn) {
            // The uid of the last sign-in marks a returning player even though no user is set yet
            // when the link arrives.
            fresh.store.SetString(DatabaseController::kLastUidKey, "playerUid");
        }
        fresh.StartGame();
        fresh.Run(0.5);
        fresh.backend.links.ReceiveLink(c.link);
        fresh.Run(0.5);
        AuthController::Instance().User = BackendUser{"playerUid", "Fern", false};
        fresh.Run(0.5);
        int tens = 0;
        for (const Boost& boost : GameManager::Instance().World().boost.boosts) {
            tens += boost.effective == 10 ? 1 : 0;
        }
        EXPECT_EQ(tens, c.boost ? 1 : 0);
        EXPECT_EQ(fresh.store.GetInt("isRewardAvailable"), c.boost ? 1 : 0);
        EXPECT_TRUE(fresh.backend.database.Value("users/abc123/Boost") == 0);
        EXPECT_TRUE(fresh.backend.database.Value("users/abc").is_null());
    }
}

TEST_F(ShareTest, TheSharerClaimsEachFriendOnceAsFifteenTreeCoins) {
    // Two friends are 2 x 15 = 30 coins, or 0.30 of a tree at a hundred coins a tree.
    game.backend.database.Write("users/sharerUid/Boost", 2);
    Start();
    // As the game screen does when it starts.
    BoostManager::Instance().Initialize();
    game.Run(0.5);
    EXPECT_NEAR(TreeController::Instance().treeCount(), 0.30f, 1e-5f);
    EXPECT_EQ(GameManager::Instance().TotalReferal(), 2);
    // Set back to 0 by the claim, which is why the second Initialize below adds nothing.
    EXPECT_TRUE(game.backend.database.Value("users/sharerUid/Boost") == 0);

    BoostManager::Instance().Initialize();
    game.Run(0.5);
    EXPECT_NEAR(TreeController::Instance().treeCount(), 0.30f, 1e-5f);
    EXPECT_EQ(GameManager::Instance().TotalReferal(), 2);
}

TEST_F(ShareTest, TheRatingPromptOpensWithTheFifthBranchOnly) {
    struct Case {
        int saved;
        int opened;
        bool prompt;
    };
    // Saved plus opened branches: 4 + 1 and 2 + 3 reach five by opening and prompt, 3 + 1 stops at
    // four, 5 + 0 opens none, and 5 + 1 goes past to the sixth.
    const Case cases[] = {{4, 1, true}, {3, 1, false}, {5, 0, false}, {5, 1, false}, {2, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saved) + " + " + std::to_string(c.opened));
        GameHarness fresh;
        fresh.SeedSave([&c](Database& database) {
            for (int floor = 0; floor < c.saved; ++floor) {
                KitchenData branch;
                branch.level = 1;
                branch.floor = floor;
                database.restaurant[0].kitchen.push_back(branch);
            }
        });
        fresh.StartGame();
        for (int i = 0; i < c.opened; ++i) {
            GameManager::Instance().UnlockKitchen();
        }
        fresh.Run(1.0);
        EXPECT_EQ(fresh.Shows("RateUsPopup"), c.prompt);
        EXPECT_EQ(Visits(fresh, "RateUsPopup"), c.prompt ? 1 : 0);
    }
}

// The fifth branch woken from the sloth, as a player brings it, with the milestone table for the run.
class RatingAtTheFifthBranch : public ::testing::Test {
protected:
    void SetUp() override {
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([](Database& database) {
            // Enough cash to pay for the fifth branch by coin.
            database.cash = 1e12;
            database.tutorialCompleted = {1};
            for (int floor = 0; floor < 4; ++floor) {
                KitchenData branch;
                branch.level = 1;
                branch.floor = floor;
                database.restaurant[0].kitchen.push_back(branch);
            }
        });
        // Loaded by hand, not with StartGame, to get in after the first frame and put the
        // milestone table in place for the frames that follow.
        game.scenes().LoadScene("Game");
        game.Frame();
        // With this table the fifth branch brings half a tree, and with it the milestone popup.
        RemoteConfigController::Instance().branchMilestoneData = R"({"5": {"treereward": 0.5}})";
        game.Frame();
        game.Run(1.0);
    }

    void WakeTheSloth() {
        BarrierController& barrier = *game.scene().FindObjectOfType<BarrierController>();
        barrier.UnlockKitchenWithCoin();
        // Waits for the waking and the disappearing to finish, plus half a second, before counting
        // the branches.
        game.Run(BarrierController::kWakeUpSeconds + BarrierController::kDisappearSeconds + 0.5);
        ASSERT_EQ(GameManager::Instance().BranchCount(), 5);
    }

    GameHarness game;
};

TEST_F(RatingAtTheFifthBranch, ThePromptWaitsForThePopupTheBranchBroughtAndOpensWhenItCloses) {
    WakeTheSloth();
    EXPECT_TRUE(game.Shows("MileStonePopup/Panel")) << "the branch's own popup shows first";
    EXPECT_FALSE(game.Shows("RateUsPopup"));
    // A longer wait does not bring the prompt: what it waits for is the popup closing, not time.
    game.Run(3.0);
    EXPECT_FALSE(game.Shows("RateUsPopup")) << "never over another popup";

    ASSERT_TRUE(game.Tap("MileStonePopup/Panel/OkayButton"));
    game.Run(1.0);
    EXPECT_FALSE(game.Shows("MileStonePopup"));
    EXPECT_TRUE(game.Shows("RateUsPopup/Panel"));
    EXPECT_EQ(Visits(game, "RateUsPopup"), 1);
}

TEST_F(RatingAtTheFifthBranch, APopupOpenedMeanwhileHoldsThePromptUntilTheScreenIsBare) {
    // Opened before the branch arrives, so the milestone popup is not the only thing in the way
    // and closing it is not enough.
    SpinWheelScreenController::Instance().OpenScreen();
    WakeTheSloth();
    ASSERT_TRUE(game.Tap("MileStonePopup/Panel/OkayButton"));
    game.Run(1.0);
    EXPECT_TRUE(game.Shows("SpinWheelScreen"));
    EXPECT_FALSE(game.Shows("RateUsPopup")) << "the wheel is still open";
    ASSERT_TRUE(game.Tap("SpinWheelScreen/Panel/CloseButton"));
    game.Run(1.5);
    EXPECT_FALSE(game.Shows("SpinWheelScreen"));
    EXPECT_TRUE(game.Shows("RateUsPopup/Panel"));
    EXPECT_EQ(Visits(game, "RateUsPopup"), 1);
}

TEST_F(ShareTest, RateOpensTheGamesPageAndClosesThePrompt) {
    game.StartGame();
    // Shown directly; the two seeded branches would not bring it up.
    game.Find("RateUsPopup").SetActive(true);
    game.Run(1.0);
    ASSERT_TRUE(game.Tap("RateUsPopup/Panel/RateButton"));
    EXPECT_FALSE(game.Shows("RateUsPopup"));
    ASSERT_EQ(game.system.openedUrls.size(), 1u);
    EXPECT_EQ(game.system.openedUrls[0], game.backend.links.GamePageUrl());
    EXPECT_EQ(game.Events("RateUs").size(), 1u);
}

TEST_F(ShareTest, TheDevelopersFieldAddsWholeNumbersOfTreeCoinsOnly) {
    struct Case {
        const char* typed;
        float trees;
    };
    // A hundred coins make a tree, so 250 adds 2.5. The input must be a whole number throughout:
    // "12x" does not count as 12, nor "1.5" as 1, and a negative one adds nothing.
    const Case cases[] = {{"250", 2.5f}, {"", 0.0f}, {"abc", 0.0f}, {"-5", 0.0f}, {"12x", 0.0f}, {"1.5", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GameHarness fresh;
        fresh.StartGame();
        auto* field = fresh.scene().FindObjectOfType<TestingTreeCoin>();
        ASSERT_NE(field, nullptr);
        field->treeCoinField->text = c.typed;
        field->ClickOnSubmitTreeCoin();
        fresh.Run(0.5);
        EXPECT_NEAR(TreeController::Instance().treeCount(), c.trees, 1e-5f);
    }
}

}  // namespace
