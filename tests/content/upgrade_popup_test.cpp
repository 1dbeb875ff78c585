/*
 * Checks the upgrade popups of the branch, the lift and the silo, and the overview of the fairies,
 * by playing them as the player does. Session seeds a save, starts the game and turns a station
 * and a short path into the full name of a popup's element, which the tests then press or read.
 * Expected prices and figures are mostly taken from the running game, so they follow its tuning.
 * Configuration changes must be made before Play, since Play starts the game. Tests with several
 * cases make a Session for each, so no fruit, level or event carries over.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "shell/AnalyticsNames.h"
#include "upgrades/KitchenPopup.h"
#include "upgrades/OverviewPopup.h"

namespace {

constexpr const char* kEnabledLook = "ui/button_green";
constexpr const char* kDisabledLook = "ui/button_grey";
// Enough fruit that no step in these tests is refused for its price, so a refusal must have
// another reason.
constexpr double kPlenty = 1e30;

// A station of the chain as the player reaches it: its level button and its popup.
struct Station {
    const char* name;
    Location location;
    const char* levelButton;
    const char* popup;
    // The screen its visits and its closing report.
    const char* screen;
};

const Station kBranch{"branch", Location::Kitchen, "Branch/LevelButton", "KitchenPopup", "BranchUpgrade"};
const Station kLift{"lift", Location::Elevator, "TreeBase/LevelButton", "ElevatorPopup", "TrunkUpgrade"};
const Station kSilo{"silo", Location::Restaurant, "Silo/LevelButton", "RestaurantPopup", "SiloUpgrade"};

// A seated fairy of the world.
ManagerProfile Fairy(Location location, Experience rank, ManagerSkill skill, int floor = 0) {
    ManagerProfile profile;
    // The state is left at its default, in which the fairy is ready to fire. Tests that need a
    // sleeping one set the state and the remaining time themselves.
    profile.assign = true;
    profile.location = location;
    profile.kitchenFloor = floor;
    profile.experience = rank;
    profile.skill = skill;
    return profile;
}

// One game played from a seeded save, with what the tests read off the popups.
class Session {
public:
    // A world with one branch at every level given, the lift and the silo at theirs, and that much fruit.
    void Play(double cash, std::vector<int> branches, int lift = 1, int silo = 1,
              const std::function<void(Restaurant&)>& more = {}) {
        // The lambda refers to the arguments of Play, so it has to run before Play returns.
        game.SeedSave([&](Database& database) {
            database.cash = cash;
            database.tutorialCompleted = {1, 2, 3, 4, 5, 6};
            Restaurant& world = database.restaurant[0];
            for (int level : branches) {
                KitchenData branch;
                // Taken before the branch is added, so the floors come out as 0, 1, 2 in the order
                // of the levels given.
                branch.floor = static_cast<int>(world.kitchen.size());
                branch.level = level;
                world.kitchen.push_back(branch);
            }
            world.elevator.level = lift;
            world.restaurant.level = silo;
            // Runs last, so a test can add fairies to a finished world or change what was set
            // above. Without such a function the check keeps an empty one from being called, which
            // would throw.
            if (more) {
                more(world);
            }
        });
        game.store.SetInt("OnBoardingScreen", 1);
        game.StartGame();
    }

    GameManager& hub() { return GameManager::Instance(); }
    double Cash() { return hub().database->cash; }
    int Level(Location location) {
        const Restaurant& world = hub().World();
        switch (location) {
            case Location::Elevator: return world.elevator.level;
            case Location::Restaurant: return world.restaurant.level;
            // The branch case leaves the switch for the return below, which reads the first branch
            // only. The world therefore needs at least one branch.
            case Location::Kitchen: break;
        }
        return world.kitchen.front().level;
    }
    // Prices a number of levels from a given one: level 3 with step 5 is the cost of reaching
    // level 8. The reduction is in percent. It asks the running game, so it can be used only after
    // Play.
    double Price(Location location, int level, int step, int reduce = 0) {
        return GameProcess::Instance().GetUpgradePrice(level, step, reduce, location, 0);
    }
    // For the branch, "UpgradeButton" becomes "KitchenPopup/Panel/UpgradeButton". The readers and
    // Press below go through this, so the tests need only the part inside the panel.
    std::string In(const Station& station, const std::string& path) { return std::string(station.popup) + "/Panel/" + path; }
    const std::string& Said(const Station& station, const std::string& path) { return game.TextOf(In(station, path)).text; }
    const std::string& ButtonLook(const Station& station) { return game.ImageOf(In(station, "UpgradeButton")).sprite; }
    // A failed ASSERT here or in Press leaves only the helper. The test goes on, and the name in
    // the message tells which station was at fault.
    void Open(const Station& station) {
        ASSERT_TRUE(game.Tap(station.levelButton)) << station.name << "'s level button";
        ASSERT_TRUE(game.Shows(station.popup));
    }
    void Press(const Station& station, const std::string& button) {
        ASSERT_TRUE(game.Tap(In(station, button))) << button << " of the " << station.name << " popup";
    }
    // The popup is used for other notices too, so its text is compared as well, and only when it
    // is showing.
    bool Warned() { return game.Shows("WarningPopup") && game.TextOf("WarningPopup/Warning").text == "Not Enough Fruits"; }

    GameHarness game;
};

// Tests that play one game inherit Session and call its helpers directly. The tests that loop over
// cases use TEST instead and build a fresh Session on each pass.
class UpgradePopupTest : public ::testing::Test, public Session {};

TEST(UpgradePopup, MaxStepWithoutFruitPreviewsOneLevelAndItsPressWarnsAndSpendsNothing) {
    for (const Station& station : {kBranch, kLift, kSilo}) {
        SCOPED_TRACE(station.name);
        Session s;
        s.Play(0.0, {3}, 3, 3);
        s.Open(station);
        s.Press(station, "StepMax");
        EXPECT_EQ(s.game.ImageOf(s.In(station, "StepMax")).sprite, "ui/button_orange");
        EXPECT_EQ(s.game.ImageOf(s.In(station, "Step1")).sprite, "ui/button_blue");
        // With no fruit the largest step that can be paid is none, and the popup falls back to one
        // level. The price is then that of going from 3 to 4, and the grey button shows that it
        // cannot be paid.
        EXPECT_EQ(s.Said(station, "UpgradeButton/LevelNumber"), "+1 Level");
        EXPECT_EQ(s.Said(station, "UpgradeButton/UpgradePrice"),
                  GameUtilities::Currencies::Convert(s.Price(station.location, 3, 1)));
        EXPECT_EQ(s.ButtonLook(station), kDisabledLook);

        s.game.Run(1.0);
        s.Press(station, "UpgradeButton");
        EXPECT_TRUE(s.Warned());
        EXPECT_TRUE(s.game.Shows("BoostPopup")) << "the boost offer answers a lack of fruit";
        s.game.Run(1.0);
        // The tap succeeds only if the button can be reached, so it proves that the offer lies
        // above the station's popup and not behind it.
        EXPECT_TRUE(s.game.Tap("BoostPopup/Panel/CloseButton")) << "the offer shows over the popup";
        EXPECT_TRUE(s.game.Shows(station.popup));
        // The refused press must leave no trace in the fruit, the level or the reports of
        // spending.
        EXPECT_EQ(s.Cash(), 0.0);
        EXPECT_EQ(s.Level(station.location), 3);
        EXPECT_TRUE(s.game.Events(AnalyticsNames::kSpendVirtualCurrency).empty());
    }
}

TEST(UpgradePopup, EachPopupShowsItsStationsFiguresAndTheGainOfTheStep) {
    struct Case {
        Station station;
        // A figure's text now and its gain from level 9 to 10, where the branch and the silo gain a worker.
        const char* figure;
        std::string now;
        std::string gain;
    };
    const Case cases[] = {
        {kBranch, "Weasels", "1", "+1"},
        {kSilo, "Sellers", "1", "+1"},
        {kLift, "MovementSpeed", "1.09", "+0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station.name);
        Session s;
        // Level 9 is one short of 10, so a single step shows a gain in workers and has the
        // milestone at 10 ahead of it.
        s.Play(kPlenty, {9}, 9, 9);
        s.Open(c.station);
        EXPECT_EQ(s.Said(c.station, "CurrentLevel"), "Level 9");
        EXPECT_EQ(s.Said(c.station, std::string("Current") + c.figure), c.now);
        EXPECT_EQ(s.Said(c.station, std::string("Next") + c.figure), c.gain);
        EXPECT_EQ(s.Said(c.station, "UpgradeButton/LevelNumber"), "+1 Level");
        EXPECT_EQ(s.ButtonLook(c.station), kEnabledLook);
        EXPECT_EQ(s.Said(c.station, "NextLevel"), "Get 5 Honey Crystals at Level 10");
        std::vector<AnalyticsEvent> visits = s.game.Events(AnalyticsNames::kScreenView);
        ASSERT_FALSE(visits.empty());
        // Earlier screens may have been reported since the start, so only the last visit is
        // compared.
        EXPECT_EQ(GameHarness::Parameter(visits.back(), AnalyticsNames::kScreenName), c.station.screen);
        std::vector<std::string> heard = s.game.audio->Heard();
        EXPECT_NE(std::find(heard.begin(), heard.end(), "Popup"), heard.end());
        if (c.station.location == Location::Elevator) {
            EXPECT_EQ(s.game.TextOf("ElevatorPopup/Panel/Ribbon/Title").text, "Jim The Capuchin");
        }
    }
}

TEST(UpgradePopup, AStepIsKeptBelowTheMaximumLevelAndOneThatWouldPassItBuysNothing) {
    struct Case {
        int level;
        const char* look;
        int after;
    };
    // With a maximum of 40 the step of 50 is cut to 39, whatever the present level. From 1 that
    // gives exactly 40 and is sold; from 5 it would give 44, so the button is grey and the level
    // stays at 5.
    const Case cases[] = {
        {1, kEnabledLook, 40},
        {5, kDisabledLook, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Session s;
        // Has to be changed before Play, so that the game starts with the lower maximum.
        s.game.configuration.kitchen.maxLevel = 40;
        s.Play(kPlenty, {c.level});
        s.Open(kBranch);
        s.Press(kBranch, "Step50");
        EXPECT_EQ(s.Said(kBranch, "UpgradeButton/LevelNumber"), "+39 Level");
        EXPECT_EQ(s.ButtonLook(kBranch), c.look);
        s.game.Run(1.0);
        s.Press(kBranch, "UpgradeButton");
        EXPECT_EQ(s.Level(Location::Kitchen), c.after);
        // Being stopped by the maximum is no lack of fruit, so even the refused press stays
        // without the warning.
        EXPECT_FALSE(s.Warned());
        // The refused step ends here; the checks below are about a purchase that went through.
        if (c.after == c.level) {
            EXPECT_EQ(s.Cash(), kPlenty);
            continue;
        }
        // Exact equality works because the expected value is made by the same subtraction in
        // doubles.
        EXPECT_EQ(s.Cash(), kPlenty - s.Price(Location::Kitchen, 1, 39));
        EXPECT_EQ(s.Said(kBranch, "CurrentLevel"), "Level 40");
        // At the maximum there is no next level, so each gain and the step itself read "Max" and
        // the price is 0.
        for (const char* next : {"NextTotalHarvest", "NextWeasels", "NextLoadperWeasel", "UpgradeButton/LevelNumber"}) {
            EXPECT_EQ(s.Said(kBranch, next), "Max") << next;
        }
        EXPECT_EQ(s.Said(kBranch, "UpgradeButton/UpgradePrice"), "0");
        EXPECT_EQ(s.ButtonLook(kBranch), kDisabledLook);
        std::vector<AnalyticsEvent> upgrades = s.game.Events("UpgradeBranchLevel");
        // The 39 levels are reported as one upgrade and one spending, not level by level.
        ASSERT_EQ(upgrades.size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(upgrades[0], "AddedLevels"), "39");
        std::vector<AnalyticsEvent> spent = s.game.Events(AnalyticsNames::kSpendVirtualCurrency);
        ASSERT_EQ(spent.size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(spent[0], AnalyticsNames::kItemName), "Branch_Upgrade");
        std::vector<std::string> heard = s.game.audio->Heard();
        EXPECT_NE(std::find(heard.begin(), heard.end(), "Upgrade"), heard.end());

        // At the top the popup no longer follows the fruit.
        std::size_t visits = s.game.Events(AnalyticsNames::kScreenView).size();
        s.hub().SetCash(5.0);
        // The fruit change above must not make the popup report another visit.
        EXPECT_EQ(s.game.Events(AnalyticsNames::kScreenView).size(), visits);
    }
}

TEST_F(UpgradePopupTest, AStepAcrossTwoMilestonesPaysOnlyTheFirstAndThenNamesTheNext) {
    Play(kPlenty, {23});
    Open(kBranch);
    // Read before the first purchase, so that the later checks measure only what the upgrades pay.
    int crystals = hub().GetDiamond();
    Press(kBranch, "UpgradeButton");
    EXPECT_EQ(hub().GetDiamond(), crystals) << "level 24 reaches no milestone";
    EXPECT_EQ(Said(kBranch, "NextLevel"), "Get 10 Honey Crystals at Level 25");

    Press(kBranch, "Step50");
    // The step goes from 24 to 74 and so passes 25 and 50. The preview already names only the 10
    // crystals of the first.
    EXPECT_EQ(Said(kBranch, "BonusDiamond"), "+10");
    Press(kBranch, "UpgradeButton");
    EXPECT_EQ(Level(Location::Kitchen), 74);
    EXPECT_EQ(hub().GetDiamond(), crystals + 10) << "the milestones at 25 and 50 were passed; 25's pays alone";
    // The next milestone is looked for from the level reached: above 74 that is 100, and 50 is not
    // made up for.
    EXPECT_EQ(Said(kBranch, "NextLevel"), "Get 20 Honey Crystals at Level 100");
    EXPECT_EQ(Said(kBranch, "BonusDiamond"), "+20");
}

TEST_F(UpgradePopupTest, MaxStepBuysAsManyLevelsAsTheFruitPaysFor) {
    const double leftOver = 1.0;
    Play(0.0, {3});
    // The price is known only once the game runs, so it starts without fruit and is then given the
    // cost of five levels and 1 more.
    hub().SetCash(Price(Location::Kitchen, 3, 5) + leftOver);
    Open(kBranch);
    Press(kBranch, "StepMax");
    EXPECT_EQ(Said(kBranch, "UpgradeButton/LevelNumber"), "+5 Level");
    EXPECT_EQ(ButtonLook(kBranch), kEnabledLook);
    Press(kBranch, "UpgradeButton");
    EXPECT_EQ(Level(Location::Kitchen), 8);
    // Adding the price and taking it off again can round, so this allows for the last digits.
    EXPECT_DOUBLE_EQ(Cash(), leftOver);
    EXPECT_EQ(Said(kBranch, "UpgradeButton/LevelNumber"), "+1 Level") << "what is left pays for no level";
    EXPECT_EQ(ButtonLook(kBranch), kDisabledLook);
}

TEST_F(UpgradePopupTest, WithNoMilestoneLeftTheBarsAreFullAndTheLineSaysSo) {
    // Keeps only the first milestone, the one at level 10, which a branch at level 12 has already
    // passed.
    game.configuration.kitchen.bonus.resize(1);
    Play(kPlenty, {12});
    Open(kBranch);
    EXPECT_EQ(Said(kBranch, "NextLevel"), "All Honey Crystal milestones reached");
    EXPECT_FALSE(game.Shows(In(kBranch, "BonusDiamond")));
    EXPECT_FALSE(game.Shows(In(kBranch, "BonusCrystal")));
    EXPECT_EQ(game.ImageOf(In(kBranch, "MilestoneBar/CurrentLevelFill")).fillAmount, 1.0f);
    EXPECT_EQ(game.ImageOf(In(kBranch, "MilestoneBar/NextLevelFill")).fillAmount, 1.0f);
}

TEST_F(UpgradePopupTest, AnUpgradeCostSkillRepricesTheOpenPopupWhileItRuns) {
    // A Senior's UpgradeCost skill takes 20 % off for 60 seconds.
    Play(kPlenty, {3}, 1, 1, [](Restaurant& world) {
        world.profile.push_back(Fairy(Location::Kitchen, Experience::Senior, ManagerSkill::UpgradeCost));
    });
    Open(kBranch);
    const std::string full = GameUtilities::Currencies::Convert(Price(Location::Kitchen, 3, 1));
    EXPECT_EQ(Said(kBranch, "UpgradeButton/UpgradePrice"), full);

    // Fired on the branch's own slot while the popup is open. The price is read straight
    // afterwards with no frame in between, so the popup has to reprice on the change itself.
    ProductionChain::Instance().Slot(Location::Kitchen, 0)->ManagerActivate("FairyBoost");
    EXPECT_EQ(Said(kBranch, "UpgradeButton/UpgradePrice"),
              GameUtilities::Currencies::Convert(Price(Location::Kitchen, 3, 1, 20)));
    // Two seconds more than the skill's 60, after which the full price must be back without the
    // popup being opened again.
    game.Run(62.0);
    EXPECT_EQ(Said(kBranch, "UpgradeButton/UpgradePrice"), full);
}

TEST_F(UpgradePopupTest, PressesJustAfterAnUpgradeStayQuietWhenTheFruitRunsShort) {
    Play(0.0, {3});
    // Exactly the price of one level, so that the purchase leaves 0 and the next press is sure to
    // fall short.
    hub().SetCash(Price(Location::Kitchen, 3, 1));
    Open(kBranch);
    game.Run(1.0);
    Press(kBranch, "UpgradeButton");
    ASSERT_EQ(Level(Location::Kitchen), 4);
    EXPECT_EQ(Cash(), 0.0);
    EXPECT_EQ(ButtonLook(kBranch), kDisabledLook);

    // The quiet time is measured from the upgrade. This press at 0.3 seconds gives no warning, and
    // the next at 0.6 does, although only 0.3 seconds lie between them: a quiet press does not
    // start the time anew.
    game.Run(0.3);
    Press(kBranch, "UpgradeButton");
    EXPECT_FALSE(Warned()) << "within half a second of the upgrade";
    game.Run(0.3);
    Press(kBranch, "UpgradeButton");
    EXPECT_TRUE(Warned());
    EXPECT_EQ(Level(Location::Kitchen), 4);
    EXPECT_EQ(Cash(), 0.0);
}

TEST(UpgradePopup, EveryPopupClosesByItsButtonTheDimAndBackAndSaysWhichClosed) {
    struct Case {
        const char* popup;
        const char* opener;
        const char* screen;
    };
    const Case popups[] = {
        {kBranch.popup, kBranch.levelButton, kBranch.screen},
        {kLift.popup, kLift.levelButton, kLift.screen},
        {kSilo.popup, kSilo.levelButton, kSilo.screen},
        {"OverviewPopup", "OverviewButton", "FairyBoost"},
    };
    // Each way of closing is tried on each popup in a game of its own, which makes twelve games.
    // The ways assert that the tap or Back was taken, so a popup that closed for another reason
    // does not pass.
    const std::pair<const char*, std::function<void(GameHarness&, const std::string&)>> ways[] = {
        {"close button", [](GameHarness& g, const std::string& popup) { ASSERT_TRUE(g.Tap(popup + "/Panel/CloseButton")); }},
        {"dim", [](GameHarness& g, const std::string& popup) {
             // The screen's corner lies outside every panel.
             ASSERT_EQ(g.TapAt({30.0f, 30.0f}), &g.Find(popup + "/Dim"));
         }},
        {"Back", [](GameHarness& g, const std::string&) { ASSERT_TRUE(g.Back()); }},
    };
    for (const Case& c : popups) {
        for (const auto& [way, close] : ways) {
            SCOPED_TRACE(std::string(c.popup) + " by " + way);
            Session s;
            s.Play(kPlenty, {3});
            ASSERT_TRUE(s.game.Tap(c.opener));
            s.game.Run(1.0);
            ASSERT_TRUE(s.game.Shows(c.popup));
            // Clears what opening reported, so the single "ClosePopup" below belongs to this
            // closing.
            s.game.analytics.events.clear();
            close(s.game, c.popup);
            EXPECT_FALSE(s.game.Shows(c.popup));
            std::vector<AnalyticsEvent> closed = s.game.Events("ClosePopup");
            ASSERT_EQ(closed.size(), 1u);
            EXPECT_EQ(GameHarness::Parameter(closed[0], AnalyticsNames::kScreenName), c.screen);
            // Open popups follow the fruit, so a change of fruit is what could bring a closed one
            // back.
            s.hub().SetCash(1.0);
            EXPECT_FALSE(s.game.Shows(c.popup)) << "a closed popup stays closed while fruit flows";
        }
    }
    Session s;
    s.Play(kPlenty, {3});
    s.Open(kBranch);
    s.Press(kBranch, "CloseButton");
    EXPECT_EQ(KitchenPopup::Instance().kitchenController(), nullptr) << "the branch popup forgets its branch";
}

class OverviewTest : public UpgradePopupTest {
protected:
    std::vector<Node*> Rows() {
        std::vector<Node*> rows;
        for (Node* row : game.Find("OverviewContent").children()) {
            // A row marked for destruction can still be among the children for a while, so such
            // rows are left out of the count.
            if (!row->isDestroying()) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    // The name must be that of a node in the row that carries a Text, as neither lookup is
    // checked.
    static std::string TextIn(Node* row, const char* name) { return row->Find(name)->GetComponent<Text>()->text; }
    Text& ActivateLabel() { return game.TextOf("ActivateAllButton/Label"); }
};

TEST_F(OverviewTest, RowsListTheLiftTheSiloAndEveryBranchAndTheReadyFairiesFireAtOnce) {
    Play(kPlenty, {1, 3}, 2, 1, [](Restaurant& world) {
        world.profile.push_back(Fairy(Location::Elevator, Experience::Junior, ManagerSkill::LoadingSpeed));
        // Floor 1 is the second branch, the one at level 3, so this fairy shows up in the last
        // row. Her cooldown keeps her out of the joint firing.
        ManagerProfile sleeping = Fairy(Location::Kitchen, Experience::Senior, ManagerSkill::WalkingSpeed, 1);
        sleeping.state = ManagerState::Cooldown;
        sleeping.remainingTime = 100;
        world.profile.push_back(sleeping);
    });
    ASSERT_TRUE(game.Tap("OverviewButton"));
    ASSERT_TRUE(game.Shows("OverviewPopup"));
    EXPECT_EQ(GameHarness::Parameter(game.Events(AnalyticsNames::kScreenView).back(), AnalyticsNames::kScreenName),
              "FairyBoost");
    std::vector<Node*> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> titles;
    for (Node* row : rows) {
        titles.push_back(TextIn(row, "Title"));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Jim The Capuchin", "Magical Fruit Silo", "Branch Level 1",
                                                "Branch Level 3"}));
    // A station with a fairy shows one layout and a station without shows the other. The silo was
    // given none.
    EXPECT_TRUE(rows[0]->Find("AssignLayout")->activeSelf());
    EXPECT_FALSE(rows[1]->Find("AssignLayout")->activeSelf());
    EXPECT_TRUE(rows[1]->Find("UnassignLayout")->activeSelf());
    EXPECT_EQ(TextIn(rows[0], "Experience"), "Junior");
    EXPECT_EQ(TextIn(rows[0], "Effective"), "x2 Loading Speed");
    EXPECT_EQ(TextIn(rows[0], "Duration"), "Magic Duration: 30s");
    ProductionChain& chain = ProductionChain::Instance();
    EXPECT_EQ(TextIn(rows[0], "Performance"),
              GameUtilities::Currencies::Convert(chain.elevator->elevatorProperties.transportation) + "/s");
    // A fairy on cooldown still has her skill listed; only firing it is barred.
    EXPECT_EQ(TextIn(rows[3], "Effective"), "x3 Walking Speed");
    // The total adds up the branches alone, without the lift and the silo.
    double branches = chain.kitchenController[0]->kitchenProperties.totalExtraction +
                      chain.kitchenController[1]->kitchenProperties.totalExtraction;
    EXPECT_EQ(game.TextOf("TotalExtraction").text, GameUtilities::Currencies::Convert(branches) + "/s");
    EXPECT_EQ(game.ImageOf("ActivateAllButton").sprite, kEnabledLook);
    EXPECT_EQ(ActivateLabel().color, OverviewPopup::kReadyLabel);

    ASSERT_TRUE(game.Tap("ActivateAllButton"));
    EXPECT_EQ(chain.elevator->managerController->managerProfile()->state, ManagerState::Boosting);
    // The lift's boost matches the "x2 Loading Speed" of its row, so the skill has taken effect
    // and not just changed its state.
    EXPECT_EQ(chain.elevator->boostController.loadingSpeedBoost, 2.0f);
    EXPECT_EQ(chain.kitchenController[1]->managerController->managerProfile()->state, ManagerState::Cooldown);
    // The only ready fairy has just been fired, so the button goes grey at once.
    EXPECT_EQ(game.ImageOf("ActivateAllButton").sprite, kDisabledLook);
    EXPECT_EQ(ActivateLabel().color, OverviewPopup::kNoneReadyLabel);
    // The lift's fired skill, then the button's own report.
    std::vector<AnalyticsEvent> reports = game.Events("FairyMagicActivate");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(GameHarness::Parameter(reports[0], AnalyticsNames::kScreenName), "FairyBoost");
    EXPECT_EQ(GameHarness::Parameter(reports[1], AnalyticsNames::kItemName), "ActivateAll");

    ASSERT_TRUE(game.Tap("OverviewPopup/Panel/CloseButton"));
    // The frame gives the closed popup time to let its rows go before they are counted.
    game.Frame();
    EXPECT_FALSE(game.Shows("OverviewPopup"));
    EXPECT_TRUE(Rows().empty()) << "the rows go with the closed overview";
}

TEST_F(OverviewTest, WithNoReadyFairyTheActivateAllButtonLooksOffAndOnlyReportsItsPress) {
    Play(kPlenty, {1}, 1, 1, [](Restaurant& world) {
        // The only fairy is on cooldown, so there is nothing for the button to fire.
        ManagerProfile sleeping = Fairy(Location::Elevator, Experience::Junior, ManagerSkill::LoadingSpeed);
        sleeping.state = ManagerState::Cooldown;
        sleeping.remainingTime = 100;
        world.profile.push_back(sleeping);
    });
    ASSERT_TRUE(game.Tap("OverviewButton"));
    EXPECT_EQ(game.ImageOf("ActivateAllButton").sprite, kDisabledLook);
    EXPECT_EQ(ActivateLabel().color, OverviewPopup::kNoneReadyLabel);
    ASSERT_TRUE(game.Tap("ActivateAllButton"));
    std::vector<AnalyticsEvent> reports = game.Events("FairyMagicActivate");
    // The button reports its press even so. A fired skill would have added a report of its own, as
    // in the test above.
    ASSERT_EQ(reports.size(), 1u) << "no skill was fired";
    EXPECT_EQ(GameHarness::Parameter(reports[0], AnalyticsNames::kItemName), "ActivateAll");
    ProductionChain& chain = ProductionChain::Instance();
    EXPECT_EQ(chain.elevator->managerController->managerProfile()->state, ManagerState::Cooldown);
    // A factor of 1 means no boost: the press neither woke the fairy nor sped up the lift.
    EXPECT_EQ(chain.elevator->boostController.loadingSpeedBoost, 1.0f);
}

}  // namespace
