/*
 * Starts the whole game inside a GameHarness and checks how the hub reacts to changes in fruit,
 * crystals, branches and fairies. A test that needs a prepared state seeds the store or the save
 * before StartGame, then acts through the GameManager and ProductionChain singletons. Results are
 * read back from scene nodes, the database, recorded sounds and analytics events. Table tests
 * build a new harness for each case while the fixture's own one is still alive, so inside those
 * loops the scene must be read through the new harness and not through the fixture helpers bound
 * to `game`.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "hub/GameManager.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "economy/Rounding.h"
#include "managers/ManagerController.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Image.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "world/BranchMilestone.h"

namespace {

// The floor counts from 0 and is passed only for Kitchen managers; the lift and the silo leave it
// at 0.
ManagerProfile Fairy(Location location, int floor = 0) {
    ManagerProfile profile;
    profile.assign = true;
    profile.location = location;
    profile.kitchenFloor = floor;
    return profile;
}

// Appends to whatever the first restaurant already holds. It edits only the data and builds no
// views, so the tests call it from SeedSave, before StartGame.
void AddBranches(Database& database, int count, int level = 1) {
    auto& kitchen = database.restaurant[0].kitchen;
    for (int i = 0; i < count; ++i) {
        KitchenData branch;
        branch.level = level;
        // The size before the push becomes the floor, which keeps floor equal to index: with two
        // branches present the new one gets floor 2.
        branch.floor = static_cast<int>(kitchen.size());
        kitchen.push_back(branch);
    }
}

// Notes where each flying crystal is on the frame it lands: tweens step before Update, and the
// crystal put away on landing is freed only at the end of that frame.
class LandingProbe : public Controller {
public:
    // Must be set before the next frame runs, because Update dereferences it without a check.
    Node* layer = nullptr;
    // One entry per crystal, since a crystal is seen in its destroying state on a single frame
    // only.
    std::vector<Vec2> landings;

    void Update(double) override {
        for (Node* crystal : layer->children()) {
            // The layer holds other nodes too, so the name picks out the crystals and the
            // destroying mark picks out those that have just landed.
            if (crystal->name() == "HoneyCrystal" && crystal->isDestroying()) {
                landings.push_back(crystal->position());
            }
        }
    }
};

// GoogleTest builds a new fixture for each test, so every test begins with its own harness and no
// state from the one before.
class HubTest : public ::testing::Test {
protected:
    GameManager& hub() { return GameManager::Instance(); }
    ProductionChain& chain() { return ProductionChain::Instance(); }
    // Returns a reference to the live label text, so a reference that is kept follows the counter
    // as it changes.
    const std::string& Diamonds() { return game.TextOf("HoneyCrystalsCounter/Value").text; }
    int FlyingCrystals() { return CrystalsIn(game); }
    // Takes the harness as a parameter so that table tests can count in their own scene instead of
    // the fixture's.
    static int CrystalsIn(GameHarness& harness) {
        std::vector<Node*> flying = harness.Find("Popup Canvas").children();
        return static_cast<int>(
            std::count_if(flying.begin(), flying.end(), [](const Node* node) { return node->name() == "HoneyCrystal"; }));
    }
    // The branch views, bottom up.
    std::vector<Node*> BranchViews() {
        // Works on a copy of the child list, so erasing here leaves the scene alone. The content
        // lists its children from the top down, and its first and last children are not branches.
        // With two branches the four children become branch 0, branch 1. Those two outer children
        // must exist even in an empty game, or the erase would be invalid.
        std::vector<Node*> views = game.Find("KitchenContent").children();
        views.erase(views.begin());
        views.pop_back();
        std::reverse(views.begin(), views.end());
        return views;
    }

    GameHarness game;
};

TEST_F(HubTest, ANewGameHasNoBranchButTheSlothAndNoIdleIncome) {
    // Marks the first play before the game starts; starting it opens the screen and sets the value
    // to 1, as checked at the end.
    game.store.SetInt("OnBoardingScreen", 0);
    game.StartGame();
    EXPECT_TRUE(BranchViews().empty());
    EXPECT_TRUE(game.Shows("BarrierEnabled/Sloth"));
    EXPECT_EQ(game.TextOf("IdleRateCounter/Value").text, "0/s");
    EXPECT_EQ(game.TextOf("FruitsCounter/Value").text, "120");
    EXPECT_EQ(Diamonds(), "20");
    EXPECT_EQ(game.TextOf("TreeCounterCounter/Value").text, "0");
    EXPECT_EQ(game.TextOf("RealTrees").text, "");

    // An explicit recompute without branches must give the same zero as the start did.
    hub().IdleCashCompute();
    EXPECT_EQ(game.TextOf("IdleRateCounter/Value").text, "0/s");
    EXPECT_FALSE(game.Shows("SpinButton"));
    EXPECT_TRUE(game.Shows("OnBoardingScreen")) << "the first play opens the guided first steps";
    EXPECT_EQ(game.store.GetInt("OnBoardingScreen"), 1);
}

// At most ten crystals fly, each worth the whole-number share of the gain, and the last one sets
// the counter to the real total. A gain of 25 gives 25 / 10 = 2 per crystal, so nine landings show
// 22 to 38 and the tenth shows 45 rather than 40. A gain of 3 sends three crystals worth 1 each.
TEST_F(HubTest, ACrystalGainFliesToTheCounterInStepsAndEndsOnTheTotal) {
    struct Case {
        int gain;
        std::vector<std::string> shown;  // the counter after each crystal lands, then at the end
    };
    const Case cases[] = {
        {25, {"22", "24", "26", "28", "30", "32", "34", "36", "38", "45"}},
        {3, {"21", "22", "23"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        GameHarness fresh;
        fresh.StartGame();
        GameManager& gm = GameManager::Instance();
        // Drops the sounds played while starting, so the counts below cover only this gain.
        fresh.audio->shots.clear();
        gm.SetDiamond(c.gain);
        // SetDiamond takes a change, not a total. The stored amount moves at once, while the
        // counter catches up as the crystals land.
        EXPECT_EQ(gm.GetDiamond(), 20 + c.gain);

        std::vector<std::string> seen;
        for (int frame = 0; frame < 60 * 4; ++frame) {
            fresh.Frame();
            const std::string& text = fresh.TextOf("HoneyCrystalsCounter/Value").text;
            // Skips the starting text and repeated frames, so the list holds one entry for each
            // change of the counter.
            if (text != "20" && (seen.empty() || seen.back() != text)) {
                seen.push_back(text);
            }
        }
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(CrystalsIn(fresh), 0) << "every crystal is gone once it has landed";
        // One "Cash" for each crystal that lands.
        std::vector<std::string> heard = fresh.audio->Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Collect"), 1);
        // The gain of 25 is capped at 10 landings, the gain of 3 gives 3. "Collect" is heard once
        // whatever the gain.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Cash"), std::min(c.gain, 10));
    }
}

TEST_F(HubTest, CrystalsLandOnTheHeaderCounterIconNotOnAnotherCrystalIcon) {
    game.StartGame();
    // The probe has to be in the scene before the gain, so that its Update runs on every landing
    // frame.
    auto* probe = game.scene().root().AddComponent<LandingProbe>();
    probe->layer = &game.Find("Popup Canvas");
    hub().SetDiamond(3);
    game.Run(3.0);

    // The path starts at the header because the name CrystalIcon alone could match an icon
    // elsewhere in the scene.
    Vec2 icon = game.Find("Header/HoneyCrystalsCounter/CrystalIcon").position();
    // Without this check an empty list would skip the loop and the test would pass with nothing
    // measured.
    ASSERT_EQ(probe->landings.size(), 3u);
    for (Vec2 landing : probe->landings) {
        EXPECT_NEAR(landing.x, icon.x, 0.5f);
        EXPECT_NEAR(landing.y, icon.y, 0.5f);
    }
}

TEST_F(HubTest, ACrystalLossShowsTheTotalAtOnce) {
    game.StartGame();
    hub().SetDiamond(-5);
    // Read before any frame has run: a loss changes the label inside the call, 20 - 5 = 15, and
    // sends no crystal flying.
    EXPECT_EQ(Diamonds(), "15");
    game.Frame();
    EXPECT_EQ(FlyingCrystals(), 0);
}

// Income needs a manager on the lift, one on the silo and at least one on a branch. The expected
// rate is worked out here from the live stations and compared with the game's own result.
TEST_F(HubTest, IdleIncomeNeedsTheLiftAndSiloManagedAndCountsOnlyManagedBranches) {
    struct Case {
        const char* name;
        std::vector<ManagerProfile> fairies;
        int branches;
        int level;
        bool earns;
    };
    // In the earning cases some branches stay unmanaged on purpose: floor 0 in the first, floor 1
    // in the second. Counting them would raise the sum of the extraction.
    const Case cases[] = {
        {"nobody", {}, 1, 1, false},
        {"lift only", {Fairy(Location::Elevator), Fairy(Location::Kitchen)}, 1, 1, false},
        {"lift and silo, no branch managed", {Fairy(Location::Elevator), Fairy(Location::Restaurant)}, 2, 1, false},
        {"the whole chain", {Fairy(Location::Elevator), Fairy(Location::Restaurant), Fairy(Location::Kitchen, 1)}, 2, 1,
         true},
        {"strong branches", {Fairy(Location::Elevator), Fairy(Location::Restaurant), Fairy(Location::Kitchen, 0),
                             Fairy(Location::Kitchen, 2)}, 3, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        fresh.SeedSave([&](Database& database) {
            AddBranches(database, c.branches, c.level);
            database.restaurant[0].profile = c.fairies;
        });
        fresh.StartGame();
        GameManager& gm = GameManager::Instance();
        ProductionChain& stations = ProductionChain::Instance();
        // Zero is a valid income, so -1 stands for an event that was never raised.
        double raised = -1.0;
        gm.onIdleCashChange.Subscribe([&](double idle) { raised = idle; });
        gm.IdleCashCompute();

        double managedExtraction = 0.0;
        for (const KitchenController* kitchen : stations.kitchenController) {
            if (kitchen->managerController->hasManager) {
                managedExtraction += kitchen->kitchenProperties.totalExtraction;
            }
        }
        // The three stages work in a row, so the slowest one limits what the chain can earn.
        double slowest = std::min({managedExtraction, stations.elevator->elevatorProperties.transportation,
                                   stations.restaurant->restaurantProperties.transportation});
        // The rate is a percentage of the slowest stage. With a stage of 250 and a rate of 10, 250
        // / 100 * 10 gives 25.
        double expected = c.earns ? RoundEven(slowest / 100.0 * fresh.configuration.general.idleCashRate) : 0.0;
        if (c.earns) {
            // If the income rounded to 0, an earning case would look the same as one that earns
            // nothing.
            ASSERT_GT(expected, 0.0) << "the case must earn to show anything";
        }
        // The event, the saved record and the header must all carry the same number.
        EXPECT_EQ(raised, expected);
        EXPECT_EQ(gm.database->restaurant[0].idleCash, expected);
        EXPECT_EQ(fresh.TextOf("IdleRateCounter/Value").text, GameUtilities::Currencies::Convert(expected) + "/s");
    }
}

TEST_F(HubTest, BranchesGrowTheTreeAndRevealTheGameAsTheyCome) {
    game.StartGame();
    // Measured before the first branch, as the base for the growth checks: at three branches the
    // rope must be this height plus 3 * kRopePerBranch.
    float rope = game.Find("Rope").size().y;
    // Seven branches are enough to cross both thresholds below, the second branch and the sixth.
    for (int count = 1; count <= 7; ++count) {
        SCOPED_TRACE(count);
        hub().UnlockKitchen();
        ASSERT_EQ(chain().kitchenController.size(), static_cast<std::size_t>(count));
        std::vector<Node*> views = BranchViews();
        ASSERT_EQ(views.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(views.back()->GetComponent<KitchenController>(), chain().kitchenController.back())
            << "the new branch goes on top of the others";
        EXPECT_EQ(views.back()->Find("BrunchNo")->GetComponent<Text>()->text, std::to_string(count));
        EXPECT_FLOAT_EQ(game.Find("Rope").size().y, rope + GameManager::kRopePerBranch * static_cast<float>(count));
        // The spin and share buttons come with the second branch and stay. The map button comes
        // with the sixth, while CrystalReward2 shows at exactly two branches and is gone at three.
        EXPECT_EQ(game.Shows("SpinButton"), count > 1);
        EXPECT_EQ(game.Shows("ShareButton"), count > 1);
        EXPECT_EQ(game.Shows("MapButton"), count > 5);
        EXPECT_EQ(game.Shows("CrystalReward2"), count == 2);
        EXPECT_FALSE(game.Shows("CrystalReward0"));
        // Stops the test here, because calling back() on an empty list is undefined.
        ASSERT_FALSE(game.Events("level_up").empty());
        AnalyticsEvent levelUp = game.Events("level_up").back();
        // The first parameter must hold a 64-bit integer; std::get throws on any other type.
        EXPECT_EQ(std::get<std::int64_t>(levelUp.parameters.at(0).value), count);
    }
    const auto& saved = hub().database->restaurant[0].kitchen;
    ASSERT_EQ(saved.size(), 7u);
    for (std::size_t floor = 0; floor < saved.size(); ++floor) {
        EXPECT_EQ(saved[floor].floor, static_cast<int>(floor));
        // Compares addresses, not values. A growing list can move its records, and a controller
        // still holding an old address would no longer edit the saved branch.
        EXPECT_EQ(chain().kitchenController[floor]->kitchenData(), &saved[floor])
            << "every branch still edits its own saved record after the list grew";
    }
}

// The trunk looks repeat every four branches, whether the branches were loaded or added, and
// the locked pieces above continue the pattern.
TEST_F(HubTest, TrunkLooksRepeatEveryFourBranches) {
    // The look is the floor modulo 4, so floors 4 and 5 start again with trunk_0 and trunk_1.
    const std::vector<std::string> trunks = {"trunk_0", "trunk_1", "trunk_2", "trunk_3",
                                             "trunk_0", "trunk_1"};
    auto looks = [&] {
        std::vector<std::string> seen;
        for (Node* view : BranchViews()) {
            seen.push_back(view->Find("trunk")->GetComponent<Image>()->sprite);
            // substr(6) cuts off "trunk_", so "trunk_2" asks for "branch_2" on the trunk's first
            // child.
            EXPECT_EQ(view->Find("trunk")->GetChild(0)->GetComponent<Image>()->sprite,
                      "branch_" + seen.back().substr(6));
        }
        return seen;
    };
    // The locked pieces stand for the floors above the six open ones: floors 6, 7, 8 and 9 give
    // looks 2, 3, 0 and 1.
    auto locked = [&] {
        std::vector<std::string> seen;
        for (int j = 0; j < 4; ++j) {
            seen.push_back(game.ImageOf("LockedTrunk" + std::to_string(j)).sprite);
        }
        return seen;
    };

    game.SeedSave([](Database& database) { AddBranches(database, 6); });
    game.StartGame();
    EXPECT_EQ(looks(), trunks);
    EXPECT_EQ(locked(), (std::vector<std::string>{"trunk_2", "trunk_3", "trunk_0", "trunk_1"}));

    // The same six branches again, this time unlocked one by one in a running game instead of
    // loaded from a save.
    GameHarness added;
    added.StartGame();
    for (int i = 0; i < 6; ++i) {
        GameManager::Instance().UnlockKitchen();
    }
    std::vector<std::string> seen;
    std::vector<Node*> views = added.Find("KitchenContent").children();
    // BranchViews reads the fixture's scene, so the walk is repeated here for this harness. Going
    // backwards from the second last child to the second gives the branches bottom up without the
    // two outer children.
    for (auto view = views.rbegin() + 1; view != views.rend() - 1; ++view) {
        seen.push_back((*view)->Find("trunk")->GetComponent<Image>()->sprite);
    }
    EXPECT_EQ(seen, trunks);
}

TEST_F(HubTest, ToucansFlyFromTheThirdBranchAndFasterWithEveryBranchBeyond) {
    struct Case {
        int branches;
        bool allowed;
        float seconds;
    };
    // Each branch past the third shortens the time by 5 percent: 9 * 0.95 = 8.55 for four branches
    // and 8.55 * 0.95 = 8.1225 for five. Below three the time stays at 9 and no toucan may fly.
    const Case cases[] = {{0, false, 9.0f}, {2, false, 9.0f}, {3, true, 9.0f}, {4, true, 8.55f}, {5, true, 8.1225f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branches);
        GameHarness fresh;
        fresh.SeedSave([&](Database& database) { AddBranches(database, c.branches); });
        fresh.StartGame();
        EXPECT_EQ(GameManager::Instance().IsAllowToFlyToucan(), c.allowed);
        EXPECT_FLOAT_EQ(GameManager::Instance().toucanTime(), c.seconds);
    }
}

TEST_F(HubTest, TheHireHintComesOnlyWhenTheFirstFairyIsWithinReach) {
    struct Case {
        const char* name;
        const char* fairyButton;   // the remote switch; "Fruits" prices managers in fruit
        int diamonds;
        // Added to the starting 120 fruits, so -120 leaves none.
        double fruitChange;
        int branches;
        bool managedFirstBranch;
        bool hint;
        bool stepDone;
    };
    // The first case meets every condition; each later one changes a single input, so a failure
    // points to the condition that broke.
    const Case cases[] = {
        {"crystal prices, enough of everything", "Crystals", 20, 10.0, 1, false, true, false},
        {"fruit prices", "Fruits", 20, 10.0, 1, false, false, false},
        {"one crystal", "Crystals", 1, 10.0, 1, false, false, false},
        {"no fruit left", "Crystals", 20, -120.0, 1, false, false, false},
        {"no branch", "Crystals", 20, 10.0, 0, false, false, false},
        {"the first branch has its fairy", "Crystals", 20, 10.0, 1, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        fresh.store.SetString("fairyButton", c.fairyButton);
        fresh.SeedSave([&](Database& database) {
            database.diamond = c.diamonds;
            AddBranches(database, c.branches);
            if (c.managedFirstBranch) {
                database.restaurant[0].profile.push_back(Fairy(Location::Kitchen, 0));
            }
        });
        fresh.StartGame();
        GameManager& gm = GameManager::Instance();
        // SetCash also takes a change, and this change is what makes the game decide about the
        // hint.
        gm.SetCash(c.fruitChange);
        // With no branch the left side is false before Tutorial_5 is looked up.
        EXPECT_EQ(c.branches > 0 && fresh.Shows("Tutorial_5"), c.hint);
        // Tells a hint that is held back for now from a step that is over: only the case with a
        // managed first branch counts as done.
        EXPECT_EQ(GameManager::IsDoneTutorial(5), c.stepDone);
    }

    // Fruit is zero here, which holds the hint back in the table above when the fruit changes.
    // Going from 0 to 2 crystals must still bring it up.
    GameHarness crystalsOnly;
    crystalsOnly.store.SetString("fairyButton", "Crystals");
    crystalsOnly.SeedSave([](Database& database) {
        database.cash = 0.0;
        database.diamond = 0;
        AddBranches(database, 1);
    });
    crystalsOnly.StartGame();
    GameManager::Instance().SetDiamond(2);
    EXPECT_TRUE(crystalsOnly.Shows("Tutorial_5")) << "a crystal gain shows the hint whatever the fruit";
}

TEST_F(HubTest, TheOnlineGateRunsARewardOnlyWithANetwork) {
    game.StartGame();
    int paid = 0;
    game.backend.network.connected = false;
    // The reward is checked straight after the call, with no frame in between, so an accepted one
    // has to run inside the call.
    hub().ShowSponserScreen([&] { ++paid; });
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(game.Shows("WarningPopup"));
    EXPECT_EQ(game.TextOf("WarningPopup/Warning").text, "You're offline, try again when back online");

    // Closed by hand, so that a warning visible at the end could only come from the second call.
    game.Find("WarningPopup").SetActive(false);
    game.backend.network.connected = true;
    hub().ShowSponserScreen([&] { ++paid; });
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(game.Shows("WarningPopup"));
}

TEST_F(HubTest, TheWorldTreeTotalComesFromTheCloudOrTheLastOneSeen) {
    struct Case {
        const char* name;
        bool connected;
        // The cloud may hold a number, a number written as text, or null for nothing stored.
        nlohmann::json cloud;
        const char* failure;
        const char* shown;
        const char* logged;
    };
    // Fractions are cut, not rounded: "77.9" shows 77. Offline the stored 40 is used although the
    // cloud holds 1234, but a refused or empty read leaves the label blank instead of falling back
    // to 40.
    const Case cases[] = {
        {"online", true, 1234, "", "1234 <b>REAL</b> Trees", ""},
        {"online, written as text", true, "77.9", "", "77 <b>REAL</b> Trees", ""},
        {"offline: the last total seen", false, 1234, "", "40 <b>REAL</b> Trees", ""},
        {"the cloud refuses", true, 1234, "permission denied", "", "Failed to register task with permission denied"},
        {"nothing stored yet", true, nullptr, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        fresh.store.SetFloat("totalTreeCount", 40.0f);
        fresh.backend.network.connected = c.connected;
        fresh.backend.database.Write("Trees/treecount", c.cloud);
        fresh.backend.database.failWith = c.failure;
        // Created before the start, so that messages logged while starting are caught as well.
        LogCapture log;
        fresh.StartGame();
        Text& total = fresh.TextOf("TreeTotal");
        // Starting the game may already have filled the label; clearing it makes sure the text
        // comes from the call below.
        total.text.clear();
        GameManager::Instance().UpdateTotalTreeCount();
        // Gives the cloud's answer some frames to arrive.
        fresh.Run(0.1);
        EXPECT_EQ(total.text, c.shown);
        if (*c.logged != '\0') {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST_F(HubTest, TheTreeCountersShowCoinsRealTreesAndProgress) {
    struct Case {
        float trees;
        float progress;
        const char* coins;
        const char* real;
    };
    // Coins are hundredths of a tree, so 2.5 trees show 250. Real trees are the whole part
    // followed by a plus, "2+", and stay blank below one tree. The progress bar has its own stored
    // value and is not worked out from the tree count.
    const Case cases[] = {{0.05f, 0.05f, "5", ""}, {0.99f, 0.99f, "99", ""}, {1.0f, 0.0f, "100", "1+"},
                          {2.5f, 0.5f, "250", "2+"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trees);
        GameHarness fresh;
        fresh.store.SetFloat("TreeCount", c.trees);
        fresh.store.SetFloat("progress", c.progress);
        fresh.StartGame();
        EXPECT_EQ(fresh.TextOf("TreeCounterCounter/Value").text, c.coins);
        EXPECT_EQ(fresh.TextOf("RealTrees").text, c.real);
        EXPECT_FLOAT_EQ(fresh.ImageOf("ProgressFill").fillAmount, c.progress);
    }
}

TEST_F(HubTest, TheHeaderCountersReportTheirTextWhenTapped) {
    game.SeedSave([](Database& database) { database.cash = 2500.0; });
    game.StartGame();
    struct Case {
        const char* counter;
        const char* text;
    };
    const Case cases[] = {{"FruitsCounter", "2.5K"},
                          {"HoneyCrystalsCounter", "20"},
                          {"IdleRateCounter", "0/s"},
                          {"TreeCounterCounter", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        ASSERT_TRUE(game.Tap(c.counter));
        // The latest event belongs to the tap just made. Its parameter is named after the counter
        // and holds the text shown, so 2500 fruits are reported as "2.5K".
        AnalyticsEvent event = game.Events("StickyHeaderClick").back();
        EXPECT_EQ(GameHarness::Parameter(event, c.counter), c.text);
        // The crystal counter also opens the free-crystal popup, which would cover the next counter.
        game.Back();
    }
}

TEST_F(HubTest, MilestoneFlagsAndTheBannerPointAtTheNextPayingBranch) {
    game.StartGame();
    // The keys are branch numbers counted from 1. Only branches 5 and 10 pay here.
    BranchMilestone::Instance().HandleData(R"({"5": {"treereward": 0.5}, "10": {"treereward": 1}})");
    struct Step {
        int branches;
        bool flag;
        const char* banner;
    };
    // The flag shows only when the very next branch pays: at 4 and at 9. The banner names the next
    // paying branch at any distance, so at 5 it already says 10, and after 10 it is hidden.
    const Step steps[] = {{4, true, "at # 5"}, {5, false, "at # 10"}, {9, true, "at # 10"}, {10, false, ""}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.branches);
        // Branches are only ever added here, so the steps must be listed in rising order.
        while (chain().kitchenController.size() < static_cast<std::size_t>(step.branches)) {
            hub().UnlockKitchen();
        }
        EXPECT_EQ(game.Shows("NextFlag"), step.flag);
        EXPECT_EQ(game.Shows("MilestoneBanner"), *step.banner != '\0');
        if (*step.banner != '\0') {
            EXPECT_EQ(game.TextOf("MilestoneBanner/BranchNo").text, step.banner);
        }
    }
    // Controllers are indexed from 0, so index 4 is branch 5.
    EXPECT_TRUE(chain().kitchenController[4]->flag->activeSelf()) << "branch 5 carries its milestone flag";
    EXPECT_FALSE(chain().kitchenController[3]->flag->activeSelf());
}

}  // namespace
