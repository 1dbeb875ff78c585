/*
 * Plays whole games through the harness and checks how tree rewards are counted, stored and shown,
 * and how branch milestones are announced, paid once and kept over a restart. The usual path is to
 * seed the store or the save, start the game, act by taps or through the singletons, let frames
 * run, and then read the store, the texts, the sounds and the analytics events. Seeding has to
 * come before the start, and a milestone table has to be set between the first two frames. Rewards
 * are fractions of a tree, and the coin figure on screen is that fraction times 100.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/Layout.h"
#include "content/ViewKit.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "hub/GameManager.h"
#include "online/RemoteConfigController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"
#include "world/BarrierController.h"
#include "world/BranchController.h"
#include "world/BranchMilestone.h"
#include "world/MilestonePopup.h"
#include "world/RandomChef.h"
#include "world/TreeController.h"
#include "world/TreeRewardText.h"

namespace {

constexpr const char* kTable = R"({"5": {"treereward": 0.5}, "10": {"treereward": 1}})";
// The same milestones listed the other way round. The banner follows the order of the table, so
// with 3 branches this one gives "at # 10" where kTable gives "at # 5".
constexpr const char* kTableTenFirst = R"({"10": {"treereward": 1}, "5": {"treereward": 0.5}})";
// A milestone past the branch whose unlocking also asks for a rating.
constexpr const char* kSeventh = R"({"7": {"treereward": 0.5}})";
constexpr const char* kPopup = "MileStonePopup";
constexpr const char* kOkay = "MileStonePopup/Panel/OkayButton";
constexpr const char* kCoins = "MileStonePopup/Panel/TreeCoin";
// Past the slowest coin's landing.
constexpr double kCoinsLand = 5.0;
// The last 0.2 seconds are slack, so that the checks come after both phases of the barrier have
// run out.
constexpr double kWakeSeconds = BarrierController::kWakeUpSeconds + BarrierController::kDisappearSeconds + 0.2;

// The game of a player past the guided first steps, with that many branches and fruit to spare.
void SeedWorld(GameHarness& game, int branches) {
    // Both the store and the save are written here, so this has to be called before the game is
    // started.
    game.store.SetInt("OnBoardingScreen", 1);
    game.SeedSave([branches](Database& database) {
        database.cash = 1e12;
        database.tutorialCompleted = {1};
        // Floors count from 0 while milestones go by the number of branches: 3 branches are floors
        // 0 to 2, and the milestone "5" falls due when the fifth branch, floor 4, is unlocked.
        for (int floor = 0; floor < branches; ++floor) {
            KitchenData branch;
            branch.floor = floor;
            database.restaurant[0].kitchen.push_back(branch);
        }
    });
}

// Starts the saved game with that remote milestone table fetched for the run.
void StartWithTable(GameHarness& game, const char* table) {
    // The scene gets one frame before the table is set, and the table is in place before the
    // second frame, in which the start goes on. Setting it later would need onFetched to be
    // invoked for it to be read.
    game.scenes().LoadScene("Game");
    game.Frame();
    RemoteConfigController::Instance().branchMilestoneData = table;
    game.Frame();
}

// What the tree counter hands on: the cloud writes, the world total and the badges.
struct Calls {
    std::vector<float> written;
    std::vector<int> planted;
    std::vector<Badge> badges;

    // The callbacks hold a pointer to this object, so it must stay where it is for as long as the
    // tree counter may call them. Call it after the start, when the tree of this game exists.
    void Listen() {
        TreeController& tree = TreeController::Instance();
        tree.updateTreeCount = [this](float count) { written.push_back(count); };
        tree.addTreeCount = [this](int trees) { planted.push_back(trees); };
        tree.unlockBadge = [this](Badge badge) { badges.push_back(badge); };
    }
};

// A key that was not written reads as 0, so a refused reward in a fresh game gives 0 here as well.
float Stored(GameHarness& game, const char* key) { return game.store.GetFloat(key, 0.0f); }

int Heard(GameHarness& game, const std::string& clip) {
    // The list is kept in a local so that begin and end belong to the same container. It holds
    // whatever was heard since the shots were last cleared, which is why tests that count sounds
    // clear them first.
    std::vector<std::string> heard = game.audio->Heard();
    return static_cast<int>(std::count(heard.begin(), heard.end(), clip));
}

// The amounts of the currency earns reported with that currency name.
std::vector<double> Earned(GameHarness& game, const std::string& currency) {
    std::vector<double> amounts;
    for (const AnalyticsEvent& event : game.Events("earn_virtual_currency")) {
        if (GameHarness::Parameter(event, "virtual_currency_name") != currency) {
            continue;
        }
        for (const AnalyticsParameter& parameter : event.parameters) {
            if (parameter.name == "value") {
                // std::get throws if the value is not a double, so an event that reports its
                // amount in another type fails the test instead of being left out.
                amounts.push_back(std::get<double>(parameter.value));
            }
        }
    }
    return amounts;
}

// Wakes the sloth that guards the next branch with fruit, as the player does: the barrier
// scrolled into view, its button pressed, and the sloth let go.
void WakeTheSloth(GameHarness& game) {
    game.Frame();
    Node& view = game.Find("TreeScroll");
    // The scroll position is the content's offset as a share of the travel, with the middle of the
    // next branch put at the middle of the view. With a content of 3000, a view of 1000 and a
    // middle at 2000 it is (2000 - 500) / 2000 = 0.75. Content no taller than the view has no
    // travel, so 0 is taken instead of dividing, and the clamp holds branches near either end
    // inside the range.
    float travel = game.Find("TreeContent").size().y - view.size().y;
    float middle = game.Find("TreeTop").localPosition().y + Layout::kBranchHeight * 0.5f;
    view.GetComponent<ScrollArea>()->verticalNormalizedPosition =
        std::clamp(travel > 0.0f ? (middle - view.size().y * 0.5f) / travel : 0.0f, 0.0f, 1.0f);
    // Gives the new scroll position a frame to take effect before the button is tapped.
    game.Frame();
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller checks
    // the branch count itself before going on.
    ASSERT_TRUE(game.Tap("UnlockCashButton"));
    game.Run(kWakeSeconds);
}

TEST(TreeCounter, ARewardCountsTreesPlantsTheWholeOnesAndFliesAtMostTenCoins) {
    struct Case {
        const char* name;
        float progress;  // and tree count, before
        std::vector<float> rewards;
        float treeCount;
        float progressAfter;
        std::vector<int> planted;
        std::vector<double> coinsEarned;
        int icons;
        bool badge;
    };
    // Each reward earns 100 coins a tree and flies one icon per coin up to ten: 0.05 flies 5, 0.5
    // flies 10, so two halves fly 20, and 3 trees also fly just 10. Progress carries over, so 0.75
    // + 2.5 = 3.25 plants 3 trees and leaves 0.25. NaN has its own case because it compares false
    // with every number, so a plain test for "below zero" would let it through.
    const Case cases[] = {
        {"a twentieth of a tree", 0.0f, {0.05f}, 0.05f, 0.05f, {}, {5.0}, 5, false},
        {"two halves make a tree", 0.0f, {0.5f, 0.5f}, 1.0f, 0.0f, {1}, {50.0, 50.0}, 20, true},
        {"three trees at once", 0.0f, {3.0f}, 3.0f, 0.0f, {3}, {300.0}, 10, true},
        {"the fraction left from before joins in", 0.75f, {2.5f}, 3.25f, 0.25f, {3}, {250.0}, 10, true},
        {"a reward below zero is refused", 0.0f, {-1.0f}, 0.0f, 0.0f, {}, {}, 0, false},
        {"a reward that is no number is refused", 0.0f, {std::nanf("")}, 0.0f, 0.0f, {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game;
        // Both values are stored before the start, so the game begins with them. They part ways
        // later: the count goes on growing while progress keeps only the fraction of the next
        // tree.
        game.store.SetFloat("TreeCount", c.progress);
        game.store.SetFloat("progress", c.progress);
        game.StartGame();
        Calls calls;
        calls.Listen();
        // Drops the sounds of the start, so that the "Cash" count below comes from the coins
        // alone.
        game.audio->shots.clear();
        for (float reward : c.rewards) {
            TreeController::Instance().UpdateTree(reward);
        }
        game.Run(kCoinsLand);

        EXPECT_FLOAT_EQ(Stored(game, "TreeCount"), c.treeCount);
        // Taking the whole trees out of a float sum can leave a rounding error near zero, where a
        // comparison relative to the value would be too strict.
        EXPECT_NEAR(Stored(game, "progress"), c.progressAfter, 1e-6f);
        EXPECT_EQ(calls.written.size(), c.coinsEarned.size()) << "each reward writes the count to the cloud";
        // A refused reward writes nothing, and back() on an empty vector is undefined.
        if (!calls.written.empty()) {
            EXPECT_FLOAT_EQ(calls.written.back(), c.treeCount);
        }
        EXPECT_EQ(calls.planted, c.planted);
        EXPECT_EQ(Earned(game, "Tree_Coins"), c.coinsEarned);
        // One event is reported for each reward that completes a tree, not for each tree: three
        // trees at once give a single event.
        EXPECT_EQ(Earned(game, "real_tree_count").size(), c.planted.size());
        EXPECT_EQ(Heard(game, "Cash"), c.icons) << "one landing for each tree coin that flew";
        EXPECT_EQ(!calls.badges.empty(), c.badge);
        if (c.badge) {
            EXPECT_EQ(calls.badges.back(), Badge::GreenShield);
        }
        // The counter shows the count in coins with the fraction cut off, so 3.25 trees read
        // "325".
        EXPECT_EQ(game.TextOf("TreeCounterCounter/Value").text,
                  std::to_string(static_cast<int>(c.treeCount * 100.0f)));
        EXPECT_FLOAT_EQ(game.ImageOf("ProgressFill").fillAmount, Stored(game, "progress"));
    }
}

TEST(TreeCounter, TreeCoinsLandOnTheHeaderCounter) {
    GameHarness game;
    game.StartGame();
    TreeController::Instance().UpdateTree(0.03f);
    // Short enough that coins are still in the air. Without this look, the empty layer at the end
    // would also pass if no coin had flown.
    game.Run(0.2);
    Node& layer = game.Find("Coins");
    ASSERT_GT(layer.childCount(), 0u);
    game.Run(kCoinsLand);
    EXPECT_EQ(layer.childCount(), 0u) << "every coin has landed and gone back to the pool";
    EXPECT_EQ(Heard(game, "Cash"), 3);
}

// The table in either order: the flag over the next paying branch, the banner naming the
// first milestone at or above it in table order, and the popup when branch 5 is unlocked.
TEST(Milestones, TheNextMilestoneIsMarkedAndItsBranchOpensThePopupWithItsCoins) {
    struct Step {
        int branches;
        bool flag;
        const char* banner;
    };
    struct Case {
        const char* table;
        std::vector<Step> before;  // up to four branches
        std::vector<Step> after;   // from five branches
    };
    // The flag stands only when the very next branch pays, so it shows at 4 branches and not at 3.
    // At 5 the next branch is the sixth, which pays nothing, and at 10 no milestone lies ahead, so
    // the banner goes too.
    const Case cases[] = {
        {kTable, {{3, false, "at # 5"}, {4, true, "at # 5"}}, {{5, false, "at # 10"}, {10, false, ""}}},
        {kTableTenFirst, {{3, false, "at # 10"}, {4, true, "at # 10"}}, {{5, false, "at # 10"}, {10, false, ""}}},
    };
    auto check = [](GameHarness& game, const Step& step) {
        SCOPED_TRACE(step.branches);
        // Branches can only be added, so the steps of a case must be listed with rising counts. A
        // step that asks for the current count unlocks nothing.
        while (GameManager::Instance().BranchCount() < step.branches) {
            GameManager::Instance().UnlockKitchen();
        }
        EXPECT_EQ(game.Shows("NextFlag"), step.flag);
        // A step without a banner text expects the banner to be hidden, and its text is then not
        // read.
        EXPECT_EQ(game.Shows("MilestoneBanner"), *step.banner != '\0');
        if (*step.banner != '\0') {
            EXPECT_EQ(game.TextOf("MilestoneBanner/BranchNo").text, step.banner);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        GameHarness game;
        SeedWorld(game, 3);
        StartWithTable(game, c.table);
        for (const Step& step : c.before) {
            check(game, step);
        }
        EXPECT_FALSE(game.Shows(kPopup));
        // The fifth branch is opened the player's way, through the barrier, and the sounds are
        // cleared first so that the popup's own sound can be counted.
        game.audio->shots.clear();
        WakeTheSloth(game);
        ASSERT_EQ(GameManager::Instance().BranchCount(), 5);
        EXPECT_TRUE(game.Shows(kPopup));
        EXPECT_EQ(game.TextOf(kCoins).text, "50");
        EXPECT_EQ(Heard(game, "Srprise"), 1);
        for (const Step& step : c.after) {
            check(game, step);
        }
    }
}

TEST(Milestones, EveryAnswerToThePopupPaysTheRewardOnce) {
    struct Case {
        const char* answer;
        std::function<void(GameHarness&)> give;
    };
    const Case cases[] = {
        {"OK", [](GameHarness& game) { EXPECT_TRUE(game.Tap(kOkay)); }},
        {"Back", [](GameHarness& game) { EXPECT_TRUE(game.Back()); }},
        {"the dim", [](GameHarness& game) {
             // TapAt returns the node that took the tap, so this also proves that the point lies
             // beside the panel and on the dim.
             EXPECT_EQ(game.TapAt({30.0f, 960.0f}), &game.Find("MileStonePopup/Dim"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        GameHarness game;
        // Six branches bring the game one unlock short of the milestone at 7.
        SeedWorld(game, 6);
        StartWithTable(game, kSeventh);
        GameManager::Instance().UnlockKitchen();
        game.Run(1.0);
        c.give(game);
        game.Run(0.1);
        EXPECT_FALSE(game.Shows(kPopup));
        // The count already holds the reward a tenth of a second after the answer, while the coins
        // are still flying: the answer pays, not the landing.
        EXPECT_FLOAT_EQ(Stored(game, "TreeCount"), 0.5f);
        EXPECT_EQ(game.TextOf("TreeCounterCounter/Value").text, "50");
        // With the popup gone, a second answer finds nothing to press or to close, so it cannot
        // pay again.
        EXPECT_FALSE(game.Tap(kOkay));
        EXPECT_FALSE(game.Back());
        game.Run(kCoinsLand);
        EXPECT_FLOAT_EQ(Stored(game, "TreeCount"), 0.5f) << "paid once";
        // Once the reward is paid and the coins have landed, nothing may stay on the waiting list,
        // or the next start would offer it again.
        EXPECT_FALSE(game.store.HasKey(MilestonePopup::kPendingKey));
    }
}

// The game may close at any moment between the unlocking of a milestone branch and the coins'
// landing: the reward is paid once, never lost.
TEST(Milestones, ARewardLeftOpenAtAQuitIsOfferedAgainAndPaidOnce) {
    struct Case {
        const char* quit;
        bool answerFirst;
        double afterAnswer;
    };
    // The quit comes with the popup still open, 0.1 seconds after the answer, or past the landing.
    // The wait is not used in the first case, which quits without an answer.
    const Case cases[] = {{"before OK", false, 0.0}, {"while the coins fly", true, 0.1}, {"after they landed", true, kCoinsLand}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quit);
        GameHarness game;
        SeedWorld(game, 6);
        StartWithTable(game, kSeventh);
        GameManager::Instance().UnlockKitchen();
        game.Run(1.0);
        ASSERT_TRUE(game.Shows(kPopup));
        if (c.answerFirst) {
            ASSERT_TRUE(game.Tap(kOkay));
            game.Run(c.afterAnswer);
        }

        // The next start has no milestone table yet: what is owed was kept with its amount.
        game.Restart();
        game.StartGame();
        ASSERT_EQ(GameManager::Instance().BranchCount(), 7);
        // Only an unanswered reward comes back; an answered one was paid in the first session,
        // even if its coins were still in the air.
        EXPECT_EQ(game.Shows(kPopup), !c.answerFirst);
        if (!c.answerFirst) {
            EXPECT_EQ(game.TextOf(kCoins).text, "50");
            game.Run(1.0);
            ASSERT_TRUE(game.Tap(kOkay));
        }
        EXPECT_FLOAT_EQ(Stored(game, "TreeCount"), 0.5f);

        // A third session shows that the payment, in whichever session it was made, left nothing
        // waiting.
        game.Restart();
        game.StartGame();
        EXPECT_FALSE(game.Shows(kPopup));
        EXPECT_FLOAT_EQ(Stored(game, "TreeCount"), 0.5f) << "paid once over three sessions";
    }
}

TEST(Milestones, RewardsOfSeveralBranchesWaitTheirTurn) {
    GameHarness game;
    SeedWorld(game, 6);
    StartWithTable(game, R"({"7": {"treereward": 0.5}, "8": {"treereward": 0.25}})");
    // Both branches are unlocked without a frame in between, so two rewards wait at once. They are
    // offered in the order of unlocking, 50 coins and then 25, and add up to 0.75 of a tree.
    GameManager::Instance().UnlockKitchen();
    GameManager::Instance().UnlockKitchen();
    game.Run(1.0);
    EXPECT_EQ(game.TextOf(kCoins).text, "50");
    ASSERT_TRUE(game.Tap(kOkay));
    game.Run(1.0);
    EXPECT_TRUE(game.Shows(kPopup));
    EXPECT_EQ(game.TextOf(kCoins).text, "25");
    ASSERT_TRUE(game.Tap(kOkay));
    game.Run(0.1);
    EXPECT_FALSE(game.Shows(kPopup));
    EXPECT_FLOAT_EQ(Stored(game, "TreeCount"), 0.75f);
}

TEST(Milestones, AnUnreadableWaitingListIsKeptAsideAndNamed) {
    // Made before the game, so that it also catches what is logged during the start.
    LogCapture log;
    GameHarness game;
    SeedWorld(game, 6);
    // The list breaks off in the middle of an entry, so it cannot be parsed as JSON.
    game.store.SetString(MilestonePopup::kPendingKey, "[{\"branch\": 5, ");
    StartWithTable(game, kSeventh);
    EXPECT_FALSE(game.Shows(kPopup));
    EXPECT_TRUE(log.Contains("The milestone rewards waiting for their OK cannot be read"));
    GameManager::Instance().UnlockKitchen();
    game.Run(1.0);
    ASSERT_TRUE(game.Tap(kOkay));
    EXPECT_FLOAT_EQ(Stored(game, "TreeCount"), 0.5f);
    // The old text is moved to a key of its own unchanged, so the new reward could use the waiting
    // list without destroying it.
    EXPECT_EQ(game.store.GetString(std::string(MilestonePopup::kPendingKey) + ".unreadable"), "[{\"branch\": 5, ");
}

TEST(Milestones, TheRemoteTableIsReadAtTheStartAndAgainWhenAFetchLandsWithABadRewardLeftOut) {
    LogCapture log;
    GameHarness game;
    SeedWorld(game, 4);
    // A bad entry drops out alone: -2 is refused for branch 5 while branch 6 stays, so the banner
    // names 6 although the next branch is the fifth.
    StartWithTable(game, R"({"5": {"treereward": -2}, "6": {"treereward": 0.5}})");
    EXPECT_FALSE(BranchMilestone::Instance().HasMilestone(5));
    EXPECT_TRUE(log.Contains("The branch milestone \"5\" is not a branch number with a tree reward"));
    EXPECT_EQ(game.TextOf("MilestoneBanner/BranchNo").text, "at # 6");

    RemoteConfigController& remote = RemoteConfigController::Instance();
    // The new table must be in place before the event is invoked, because the listeners read it
    // then. With 4 branches the fifth is next, so flag and banner both change at once.
    remote.branchMilestoneData = R"({"5": {"treereward": 0.25}})";
    remote.onFetched.Invoke();
    EXPECT_TRUE(game.Shows("NextFlag"));
    EXPECT_EQ(game.TextOf("MilestoneBanner/BranchNo").text, "at # 5");
}

TEST(TreeViews, TheRopeHangsFromThePulleyDownToTheCabinWhereverItRides) {
    GameHarness game;
    SeedWorld(game, 3);
    game.StartGame();
    Node& rope = game.Find("Rope");
    Node& cabin = game.Find("Lift/Cabin");
    // The rope's position is its lower end, so its top is that plus its height. Following the
    // cabin while the top stays put means that position and height change together.
    auto top = [&] { return rope.localPosition().y + rope.size().y; };
    float pulley = top();
    EXPECT_FLOAT_EQ(rope.localPosition().y, cabin.localPosition().y + 80.0f);

    ASSERT_TRUE(game.Tap("Lift/Cabin"));
    float highest = cabin.localPosition().y;
    for (int frame = 0; frame < 240; ++frame) {
        game.Frame();
        highest = std::max(highest, cabin.localPosition().y);
        // ASSERT stops at the first frame that is off, instead of reporting the same fault for up
        // to 240 frames.
        ASSERT_NEAR(rope.localPosition().y, cabin.localPosition().y + 80.0f, 0.01f);
        ASSERT_NEAR(top(), pulley, 0.01f);
    }
    // Without this the loop would also pass with a cabin that hardly moved.
    EXPECT_GT(highest, Layout::kCabinHome.y + Layout::kBranchHeight) << "the cabin rode past the first branch";

    GameManager::Instance().UnlockKitchen();
    game.Frame();
    EXPECT_NEAR(top(), pulley + GameManager::kRopePerBranch, 0.01f) << "the rope grows with the tree";
}

TEST(TreeViews, AWorkingFigureChangesItsAnimationNeverToTheSameOne) {
    GameHarness game;
    game.StartGame();
    // The fixed argument keeps the draws the same from run to run. The figure holds only a pointer
    // to them, so they must live as long as frames are run.
    Random draws(3);
    RandomChef* chef = nullptr;
    {
        Scene::BuildScope scope(game.scene());
        Node* figure = ViewKit::Figure(game.scene().root(), "Chef", "weasel", "idle", {}, {100.0f, 100.0f});
        chef = figure->AddComponent<RandomChef>();
        chef->changeTime = 2;
        chef->random = &draws;
    }
    Animator& animator = *game.Find("Chef").GetComponent<Animator>();
    std::vector<std::string> played;
    // Read between the changes.
    game.Run(1.0);
    // The first read is at 3 seconds and the last at 25, each halfway between two changes at 2, 4,
    // 6 and so on, so a frame more or less cannot shift a read past a change.
    for (int change = 0; change < 12; ++change) {
        game.Run(2.0);
        played.push_back(animator.animationName());
    }
    EXPECT_NE(played.front(), "Making_01") << "the first change leaves the first name";
    for (std::size_t i = 1; i < played.size(); ++i) {
        EXPECT_NE(played[i], played[i - 1]);
    }
    // Twelve changes are enough for these draws to bring up all four animations.
    EXPECT_EQ(std::set<std::string>(played.begin(), played.end()).size(), 4u);
    EXPECT_TRUE(animator.loop());
    chef->SetSpeed(3);
    EXPECT_FLOAT_EQ(animator.timeScale, 3.0f);
}

TEST(TreeViews, RewardLabelsAndBranchPicturesTakeTheirValuesWhenMade) {
    GameHarness game;
    game.StartGame();
    const GameProcess& process = GameProcess::Instance();
    Random draws(11);
    std::set<std::string> looks;
    {
        Scene::BuildScope scope(game.scene());
        Node& root = game.scene().root();
        ViewKit::Label(root, "ShareReward", "", {200.0f, 60.0f}, 40.0f, {})
            ->node()
            ->AddComponent<TreeRewardText>()
            ->isShareReward = true;
        ViewKit::Label(root, "VideoReward", "", {200.0f, 60.0f}, 40.0f, {})->node()->AddComponent<TreeRewardText>();
        // Each sprite starts as branch_0, so the other three names in the set can only come from
        // the draws; 24 of them are enough to meet all four pictures.
        for (int i = 0; i < 24; ++i) {
            ViewKit::Sprite(root, "LooseBranch", "branch_0", {}, {100.0f, 40.0f})
                ->node()
                ->AddComponent<BranchController>()
                ->random = &draws;
        }
    }
    EXPECT_EQ(game.TextOf("ShareReward").text,
              "x" + std::to_string(static_cast<int>(process.GetTreeRewardForGameSharing() * 100.0f)));
    EXPECT_EQ(game.TextOf("VideoReward").text,
              "x" + std::to_string(static_cast<int>(process.GetTreeRewardByWatchingAd() * 100.0f)));
    // The two comparisons above would also hold if the tuning gave 0, so this makes sure that
    // there is a reward to show.
    EXPECT_NE(game.TextOf("ShareReward").text, "x0") << "the tuning pays something for a share";
    // The sprites share one name, so they are gathered by walking the children rather than by a
    // lookup.
    for (Node* node : game.scene().root().children()) {
        if (node->name() == "LooseBranch") {
            looks.insert(node->GetComponent<Image>()->sprite);
        }
    }
    EXPECT_EQ(looks, (std::set<std::string>{"branch_0", "branch_1", "branch_2", "branch_3"}));
}

}  // namespace
