/*
 * Drives the whole game through taps on the fairy list and checks what each tap leaves in the
 * world, the wallet, the screen, the sounds and the analytics. HiringGame holds one harness: Start
 * writes a save and boots the game from it, OpenFor then brings up the list of one seat, and the
 * row and button helpers act on that list, so the calls have to come in this order. The game state
 * is reached through singletons, and the table-driven tests therefore build a new HiringGame for
 * every case. Expected prices, refunds and row orders are literal values, so a change of game
 * balance or of UI paths shows up here.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/BoostController.h"
#include "managers/ManagerController.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "production/TransporterController.h"
#include "shell/AnalyticsNames.h"
#include "upgrades/ManagerItem.h"
#include "upgrades/ManagerPopup.h"

namespace {

// Slash-separated node paths starting at the popup's root. The harness finds buttons, texts and
// images by these strings, so a node renamed or moved in the popup has to be changed here too.
constexpr const char* kList = "ManagerPopup";
constexpr const char* kHire = "ManagerPopup/Panel/HireButton";
constexpr const char* kPrice = "ManagerPopup/Panel/HireButton/Price";
constexpr const char* kSymbol = "ManagerPopup/Panel/HireButton/PriceSymbol";
constexpr const char* kFreeHire = "ManagerPopup/Panel/HireSpecial/GetFreeFairyButton";
constexpr const char* kSale = "SellManagerPopup";
constexpr const char* kOffline = "You're offline, try again when back online";

// A fairy of the save: seated where `floor` says when `assign`, else idle.
ManagerProfile Fairy(Location location, bool assign, int floor = 0, double price = 0.0,
                     Experience experience = Experience::Junior, ManagerSkill skill = ManagerSkill::CookingSpeed) {
    // Fields not set here, such as the state and the remaining time, keep the defaults of
    // ManagerProfile. A call with two arguments therefore gives a Junior with the cooking speed
    // skill, at floor 0 and price 0.
    ManagerProfile profile;
    profile.assign = assign;
    profile.location = location;
    profile.kitchenFloor = floor;
    profile.price = price;
    profile.experience = experience;
    profile.skill = skill;
    return profile;
}

// The real game over a save with branches, fairies and money, the guided steps behind it.
struct HiringGame {
    GameHarness game;

    // The order of the fairies becomes their index in the world's list, which Id takes. By default
    // steps 1 to 6 count as done; the test of the guided steps passes a shorter list to get the
    // hints back.
    void Start(int branches, const std::vector<ManagerProfile>& fairies, double cash = 0.0, int crystals = 0,
               std::vector<int> stepsDone = {1, 2, 3, 4, 5, 6}) {
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([&](Database& database) {
            auto& kitchen = database.restaurant[0].kitchen;
            // Floors count from 0, so two branches give floors 0 and 1, the same numbers that
            // kitchenFloor and Slot use.
            for (int floor = 0; floor < branches; ++floor) {
                KitchenData branch;
                branch.floor = floor;
                kitchen.push_back(branch);
            }
            database.tutorialCompleted = stepsDone;
            database.restaurant[0].profile = fairies;
            database.cash = cash;
            database.diamond = crystals;
        });
        // Comes last because the game has to find the stored values and the seeded save when it
        // boots.
        game.StartGame();
    }

    // These accessors look the object up again on every call and keep no reference, so they can
    // still be used after a Restart followed by StartGame.
    GameManager& hub() { return GameManager::Instance(); }
    Restaurant& world() { return hub().World(); }
    ManagerPopup& list() { return ManagerPopup::Instance(); }
    // The result of the lookup is dereferenced unchecked, so ask for a floor that Start seeded,
    // and call it after Start.
    ManagerController& Slot(Location location, int floor = 0) {
        return *ProductionChain::Instance().Slot(location, floor);
    }
    double Cash() { return hub().database->cash; }

    // A finger on the station's fairy seat (on the fairy, when one sits there); the list pops in.
    void OpenFor(Location location, int floor = 0) {
        ManagerController& slot = Slot(location, floor);
        // Accepts whatever node the finger reaches, since a seated fairy may take the touch
        // instead of the seat itself. The check that the list shows is what proves the tap worked.
        Node* reached = game.TapAt(HitTester::CentreOf(*slot.node()));
        ASSERT_NE(reached, nullptr);
        game.Run(1.0);
        // A fatal assertion inside a helper leaves the helper, not the test that called it. After
        // a failure here the test goes on and its later checks may fail as well.
        ASSERT_TRUE(game.Shows(kList));
    }
    // A finger on a node; true when it reached it.
    bool TapOn(const Node& node) { return game.TapAt(HitTester::CentreOf(node)) == &node; }
    // Taps a button of the shown row of that fairy (the id the hub gave it).
    bool TapRow(int profileId, const std::string& button) {
        // profileItem also keeps rows that are hidden for reuse, so matching the id is not enough:
        // the row must be active as well before its button is tapped.
        for (ManagerItem* row : list().profileItem) {
            if (row->profileId == profileId && row->node()->activeInHierarchy()) {
                return TapOn(*row->node()->FindPath(button));
            }
        }
        // A fatal assertion needs a function returning void, so this records a plain failure and
        // returns false, which the callers' ASSERT_TRUE then turns into a stop.
        ADD_FAILURE() << "no row shows fairy " << profileId;
        return false;
    }
    // The fairies the rows of a list show, top down.
    std::vector<int> Rows(const std::string& area) {
        std::vector<int> shown;
        for (Node* child : game.Find(std::string(kList) + "/Panel/" + area).children()) {
            // Children without a ManagerItem and hidden rows are skipped; the others keep their
            // child order, which is what lets tests compare the result with an ordered list of
            // ids.
            if (auto* row = child->GetComponent<ManagerItem>(); row != nullptr && child->activeInHierarchy()) {
                shown.push_back(row->profileId);
            }
        }
        return shown;
    }
    std::vector<int> IdleRows() { return Rows("IdleList/UnassignContent"); }
    std::vector<int> WorkingRows() { return Rows("AssignContent"); }
    // Turns a position in the world's fairy list into the id that rows and slots carry. Hires
    // append to that list, so after a start with three fairies the first hire is index 3. A sale
    // removes an entry, so take the id before selling.
    int Id(std::size_t index) { return hub().ProfileId(index); }
    // Lets a warning put itself away, so that it covers no button.
    void AwaitNoWarning() {
        // Waits at most ten half seconds, five in all, and returns quietly even if the warning is
        // still up; the next tap would then be the one to fail.
        for (int i = 0; i < 10 && game.Shows("WarningPopup"); ++i) {
            game.Run(0.5);
        }
    }
    bool WarningSays(const std::string& text) {
        // Visibility is tested first, so the text is read only while the popup is showing.
        return game.Shows("WarningPopup") && game.TextOf("WarningPopup/Warning").text == text;
    }
};

// The wallet holds the price of 1000 plus 250. The hire must leave exactly 250, which is below the
// next price of 3K, and that is why the button turns grey within the same test.
TEST(HiringTest, AHireIntoAnEmptyBranchSeatIsSeatedWithThatFloorAndTheBranchStartsWorking) {
    HiringGame g;
    const double price = 1000.0;
    g.Start(2, {}, price + 250.0);
    g.OpenFor(Location::Kitchen, 1);
    EXPECT_EQ(g.game.TextOf("ManagerPopup/Panel/Ribbon/Title").text, "Branch Fairy");
    EXPECT_EQ(g.game.TextOf("ManagerPopup/Panel/NoFairyLabel/Text").text, "A Fairy Will Keep The Weasel Going");
    EXPECT_TRUE(g.game.Shows("ManagerPopup/Panel/IdleList/NoAvailableFairyBg"));
    EXPECT_EQ(g.game.TextOf(kPrice).text, "1K");
    EXPECT_EQ(g.game.ImageOf(kSymbol).sprite, "fruit_icon");
    // Drops the sounds made while opening the list, so that the later comparison sees only what
    // the hire played.
    g.game.audio->shots.clear();

    ASSERT_TRUE(g.game.Tap(kHire));
    ASSERT_EQ(g.world().profile.size(), 1u);
    // Refers into the world's vector, so another hire made before the last use of it could leave
    // it dangling.
    const ManagerProfile& hired = g.world().profile[0];
    EXPECT_TRUE(hired.assign);
    EXPECT_EQ(hired.kitchenFloor, 1);
    EXPECT_EQ(hired.location, Location::Kitchen);
    EXPECT_EQ(hired.price, price);
    EXPECT_EQ(g.Slot(Location::Kitchen, 1).profileId, g.Id(0));
    // Floor 0 is the control: the hire was made from floor 1 and must not fill the other branch's
    // seat.
    EXPECT_FALSE(g.Slot(Location::Kitchen, 0).hasManager);
    EXPECT_FALSE(ProductionChain::Instance().kitchenController[1]->transporters().front()->isIdle)
        << "the fairy's arrival sends the carriers out";
    EXPECT_EQ(g.Cash(), 250.0);
    EXPECT_EQ(g.world().kitchenRecruitment, 1);
    EXPECT_EQ(g.WorkingRows(), std::vector<int>{g.Id(0)});
    EXPECT_FALSE(g.game.Shows("ManagerPopup/Panel/NoFairyLabel"));
    EXPECT_EQ(g.game.TextOf(kPrice).text, "3K") << "the next fairy is priced at once";
    EXPECT_EQ(g.game.ImageOf(kHire).sprite, "ui/button_grey");
    EXPECT_EQ(g.game.audio->Heard(), std::vector<std::string>{"Paper"});
    // The amount is reported as the plain number 1000, unlike the shortened 1K on the button.
    std::vector<AnalyticsEvent> spent = g.game.Events(AnalyticsNames::kSpendVirtualCurrency);
    ASSERT_EQ(spent.size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(spent[0], AnalyticsNames::kItemName), "Assign_Fairy");
    EXPECT_EQ(GameHarness::Parameter(spent[0], AnalyticsNames::kVirtualCurrencyName), "fruit");
    EXPECT_EQ(GameHarness::Parameter(spent[0], AnalyticsNames::kValue), "1000");
}

// The seeded fairies are index 0 (working), 1 (idle) and 2 (an idle lift fairy). Two hires add 3
// and 4, so the idle list reads 4, 3, 1: the world's list backwards, without the seated fairy and
// the one of another kind.
TEST(HiringTest, NewFairiesOfAnOccupiedSeatTopTheIdleListWhichShowsTheWorldsListNewestFirst) {
    HiringGame g;
    g.Start(1, {Fairy(Location::Kitchen, true), Fairy(Location::Kitchen, false), Fairy(Location::Elevator, false)},
            1e6);
    g.OpenFor(Location::Kitchen);
    EXPECT_EQ(g.WorkingRows(), std::vector<int>{g.Id(0)});
    EXPECT_EQ(g.IdleRows(), std::vector<int>{g.Id(1)}) << "only fairies of this kind";
    ASSERT_TRUE(g.game.Tap(kHire));
    ASSERT_TRUE(g.game.Tap(kHire));
    ASSERT_EQ(g.world().profile.size(), 5u);
    EXPECT_FALSE(g.world().profile[3].assign);
    EXPECT_EQ(g.IdleRows(), (std::vector<int>{g.Id(4), g.Id(3), g.Id(1)}));
    EXPECT_EQ(g.Slot(Location::Kitchen).profileId, g.Id(0)) << "the working fairy stays";

    ASSERT_TRUE(g.game.Tap("ManagerPopup/Panel/CloseButton"));
    EXPECT_FALSE(g.game.Shows(kList));
    g.OpenFor(Location::Kitchen);
    EXPECT_EQ(g.IdleRows(), (std::vector<int>{g.Id(4), g.Id(3), g.Id(1)})) << "the same order when opened again";
    // One working row and three idle ones make four. If reopening built new rows instead of
    // reusing the hidden ones, the count would grow.
    EXPECT_EQ(g.list().profileItem.size(), 4u) << "rows hidden on closing are used again";
}

// The wallet of 100 is far below the 1K of a paid hire, so a new fairy can only come from the free
// button. The free hire still counts in kitchenRecruitment, which moves the paid price from 1K to
// 3K.
TEST(HiringTest, TheFreeSpecialHireIsNeverJuniorCostsNothingAndRaisesTheNextPrice) {
    HiringGame g;
    g.Start(1, {Fairy(Location::Kitchen, true)}, 100.0);
    g.OpenFor(Location::Kitchen);
    ASSERT_TRUE(g.game.Shows(kFreeHire));
    ASSERT_TRUE(g.game.Tap(kFreeHire));
    ASSERT_EQ(g.world().profile.size(), 2u);
    const ManagerProfile& free = g.world().profile[1];
    EXPECT_NE(free.experience, Experience::Junior);
    EXPECT_EQ(free.price, 0.0);
    EXPECT_EQ(g.Cash(), 100.0);
    EXPECT_EQ(g.world().kitchenRecruitment, 1);
    EXPECT_EQ(g.game.TextOf(kPrice).text, "3K");
    EXPECT_EQ(g.game.Events("GetItFree").size(), 1u);
    EXPECT_EQ(g.game.TextOf(std::string(kFreeHire) + "/Label").text, "4h");

    // The tap still reaches the button during the cool-down, so the proof that nothing happened is
    // the unchanged number of fairies, not the result of the tap.
    EXPECT_TRUE(g.game.Tap(kFreeHire));
    EXPECT_EQ(g.world().profile.size(), 2u) << "nothing while the cool-down runs";
    // Boots again without seeding, so the second run has to get both the fairy and the running
    // cool-down from what the first run stored. The list is closed after a boot and must be opened
    // again.
    g.game.Restart();
    g.game.StartGame();
    g.OpenFor(Location::Kitchen);
    EXPECT_TRUE(g.game.Tap(kFreeHire));
    EXPECT_EQ(g.world().profile.size(), 2u) << "the cool-down outlives a restart";
}

// Every hire checks its price when pressed, in the currency the remote switch names at that moment,
// whatever the button looked like.
TEST(HiringTest, AHirePaysExactlyItsPriceInTheRemoteSwitchsCurrencyAndNothingWhenShort) {
    struct Case {
        const char* name;
        const char* fairyButton;  // nullptr: never fetched
        double cash;
        int crystals;
        const char* symbol;
        const char* look;
        bool hires;
        double cashAfter;
        int crystalsAfter;
        // Null for a hire that goes through, where no warning may show.
        const char* warning;
    };
    // Each currency is tried at its price and one unit below, which pins the comparison: 1000
    // fruit hires and 999 does not, 10 crystals hire and 9 do not. A missing value and "Fruits"
    // both mean fruit, while "Crystals" and "Anything" both mean crystals.
    const Case cases[] = {
        {"fruit, exactly the price", nullptr, 1000.0, 50, "fruit_icon", "ui/button_green", true, 0.0, 50, nullptr},
        {"fruit, one short", "Fruits", 999.0, 50, "fruit_icon", "ui/button_grey", false, 999.0, 50,
         "Not Enough Fruits"},
        {"crystals, exactly the price", "Crystals", 5000.0, 10, "honey_crystal", "ui/button_green", true, 5000.0, 0,
         nullptr},
        {"crystals, one short", "Anything", 5000.0, 9, "honey_crystal", "ui/button_grey", false, 5000.0, 9,
         "Not Enough Honey Crystals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HiringGame g;
        // Stored before Start so that the first price display already sees it. The null case
        // leaves the key unset.
        if (c.fairyButton != nullptr) {
            g.game.store.SetString("fairyButton", c.fairyButton);
        }
        g.Start(1, {}, c.cash, c.crystals);
        g.OpenFor(Location::Kitchen);
        EXPECT_EQ(g.game.ImageOf(kSymbol).sprite, c.symbol);
        EXPECT_EQ(g.game.TextOf(kPrice).text, c.symbol == std::string("fruit_icon") ? "1K" : "10");
        EXPECT_EQ(g.game.ImageOf(kHire).sprite, c.look);
        g.game.audio->shots.clear();

        EXPECT_TRUE(g.game.Tap(kHire)) << "the look never blocks a press";
        EXPECT_EQ(g.world().profile.size(), c.hires ? 1u : 0u);
        EXPECT_EQ(g.world().kitchenRecruitment, c.hires ? 1 : 0);
        EXPECT_EQ(g.Cash(), c.cashAfter);
        EXPECT_EQ(g.hub().GetDiamond(), c.crystalsAfter);
        if (c.hires) {
            // The fairy remembers the number paid, whichever the currency. One of the two
            // differences is zero: 1000 - 0 + (50 - 50) = 1000 for fruit, 5000 - 5000 + (10 - 0) =
            // 10 for crystals.
            EXPECT_EQ(g.world().profile[0].price, c.cash - c.cashAfter + (c.crystals - c.crystalsAfter));
            EXPECT_FALSE(g.game.Shows("WarningPopup"));
        } else {
            EXPECT_TRUE(g.WarningSays(c.warning));
            EXPECT_EQ(g.game.Shows("BoostPopup"), c.symbol == std::string("fruit_icon"))
                << "short of fruit, the boosts are offered";
            // The sound follows the popup: being short of fruit plays the one heard with the boost
            // offer, being short of crystals plays a notification alone.
            EXPECT_EQ(g.game.audio->Heard(), c.symbol == std::string("fruit_icon")
                                                 ? std::vector<std::string>{"Popup"}
                                                 : std::vector<std::string>{"Notification"});
        }
    }
}

TEST(HiringTest, TheRemoteSwitchIsReadAgainAtTheNextPriceDisplay) {
    HiringGame g;
    g.Start(1, {}, 5000.0, 20);
    g.OpenFor(Location::Kitchen);
    EXPECT_EQ(g.game.ImageOf(kSymbol).sprite, "fruit_icon");
    g.game.store.SetString("fairyButton", "Crystals");
    // SetCash adds to the balance: 5000 and 1 make the 5001 expected below. The change of cash is
    // what makes the open list display its price again and so pick up the new currency.
    g.hub().SetCash(1.0);
    EXPECT_EQ(g.game.ImageOf(kSymbol).sprite, "honey_crystal");
    EXPECT_EQ(g.game.TextOf(kPrice).text, "10");
    ASSERT_TRUE(g.game.Tap(kHire));
    EXPECT_EQ(g.hub().GetDiamond(), 10);
    EXPECT_EQ(g.Cash(), 5001.0);
    // A crystal hire leaves the cash alone, so no cash change can trigger this new price; the hire
    // has to refresh the button on its own. The price went from 10 to 20 crystals.
    EXPECT_EQ(g.game.TextOf(kPrice).text, "20") << "a crystal hire reprices the button itself";
}

// Follows two fairies through a swap and then a removal. Both ids are taken at the start, so the
// checks do not depend on who sits where.
TEST(HiringTest, AssigningToAnOccupiedSeatSendsTheWorkingFairyIdleAndABoostingOneSleepsItsFullCoolDown) {
    HiringGame g;
    g.Start(1, {Fairy(Location::Kitchen, true), Fairy(Location::Kitchen, false, 0, 0.0, Experience::Senior)});
    const int working = g.Id(0);
    const int idle = g.Id(1);
    g.OpenFor(Location::Kitchen);
    ASSERT_TRUE(g.TapRow(working, "AssignedLayout/SkillButton"));
    ASSERT_EQ(g.hub().Profile(working)->state, ManagerState::Boosting);
    EXPECT_EQ(g.game.Events("FairyMagicActivate").size(), 1u);
    EXPECT_FLOAT_EQ(ProductionChain::Instance().kitchenController[0]->boostController.cookingSpeedBoost, 2.0f);
    // Lets part of the boost run out before the swap, so that the cool-down is seen to start from
    // its full length whatever was left of the boost.
    g.game.Run(5.0);

    ASSERT_TRUE(g.TapRow(idle, "UnassignLayout/AssignButton"));
    const ManagerProfile& out = *g.hub().Profile(working);
    EXPECT_FALSE(out.assign);
    EXPECT_EQ(out.state, ManagerState::Cooldown);
    // Compared with the configured length without any game time passing after the swap, since
    // running the clock in between would already shorten it.
    EXPECT_EQ(out.remainingTime,
              GameProcess::Instance().GetManagerSkillCooldown(Experience::Junior, ManagerSkill::CookingSpeed));
    EXPECT_TRUE(g.hub().Profile(idle)->assign);
    EXPECT_EQ(g.Slot(Location::Kitchen).profileId, idle);
    EXPECT_EQ(g.WorkingRows(), std::vector<int>{idle});
    EXPECT_EQ(g.IdleRows(), std::vector<int>{working});
    EXPECT_FLOAT_EQ(ProductionChain::Instance().kitchenController[0]->boostController.cookingSpeedBoost, 1.0f)
        << "the forfeited skill's effect is gone";
    // The swap is reported as two events, one for the fairy leaving and one for the fairy
    // arriving, although the player pressed a single button.
    std::vector<AnalyticsEvent> moves = g.game.Events("FairyUnAssign");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(moves[0], "HarvestRate"), "2");
    EXPECT_EQ(g.game.Events("FairyAssign").size(), 1u);

    ASSERT_TRUE(g.TapRow(idle, "AssignedLayout/TakeOutButton"));
    EXPECT_FALSE(g.Slot(Location::Kitchen).hasManager);
    EXPECT_FALSE(g.hub().Profile(idle)->assign);
    // The order comes from the world's list, not from when a fairy became idle: index 1 stands
    // above index 0 even though index 0 left the seat first.
    EXPECT_EQ(g.IdleRows(), (std::vector<int>{idle, working}));
    EXPECT_TRUE(g.game.Shows("ManagerPopup/Panel/NoFairyLabel"));
    EXPECT_EQ(g.game.TextOf("ManagerPopup/Panel/NoFairyLabel/Text").text, "A Fairy Will Keep The Weasel Going");
}

// Seated fairies run the lift and the silo: idle income follows every move into or out of a seat.
TEST(HiringTest, IdleIncomeIsComputedAgainAfterEveryHireAndMove) {
    HiringGame g;
    g.Start(1, {Fairy(Location::Kitchen, true), Fairy(Location::Elevator, true)}, 1e6);
    // Two of the three kinds of seat are filled, and without a silo fairy the idle income stays at
    // zero.
    EXPECT_EQ(g.world().idleCash, 0.0);
    g.OpenFor(Location::Restaurant);
    ASSERT_TRUE(g.game.Tap(kHire));
    // Kept as the reference for the end of the test. Seating the same fairy again must give
    // exactly this value, so an exact comparison is right here.
    const double running = g.world().idleCash;
    EXPECT_GT(running, 0.0) << "the silo's new fairy completes the chain";
    // The hire made above is index 2, behind the two seeded fairies.
    ASSERT_TRUE(g.TapRow(g.Id(2), "AssignedLayout/TakeOutButton"));
    EXPECT_EQ(g.world().idleCash, 0.0);
    ASSERT_TRUE(g.TapRow(g.Id(2), "UnassignLayout/AssignButton"));
    EXPECT_EQ(g.world().idleCash, running);
}

TEST(HiringTest, SellingAtHalfPriceRefundsHalfInFruitRoundedToEven) {
    struct Case {
        double price;
        double refund;
        const char* shown;
    };
    // A half goes to the even neighbour: 7 / 2 = 3.5 gives 4, but 5 / 2 = 2.5 gives 2. Rounding
    // halves up would give 3 for the second case, and rounding down would give 3 for the first.
    // The third case pays 1250 in full although the message shortens it to 1.2K.
    const Case cases[] = {{7.0, 4.0, "4"}, {5.0, 2.0, "2"}, {2500.0, 1250.0, "1.2K"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        HiringGame g;
        g.Start(1, {Fairy(Location::Kitchen, false, 0, c.price)}, 0.0, 3);
        // Taken before the sale, because afterwards the world's list is empty and the test still
        // asks the hub for this id.
        const int sold = g.Id(0);
        g.OpenFor(Location::Kitchen);
        ASSERT_TRUE(g.TapRow(sold, "UnassignLayout/SellButton"));
        g.game.Run(1.0);
        ASSERT_TRUE(g.game.Shows(kSale));
        // The confirmation shows the full price; the half is worked out for the refund and its
        // message.
        EXPECT_EQ(g.game.TextOf("SellManagerPopup/Panel/Price").text, GameUtilities::Currencies::Convert(c.price));
        EXPECT_EQ(g.game.TextOf("SellManagerPopup/Panel/Info/Rank").text, "Junior");
        EXPECT_EQ(g.game.TextOf("SellManagerPopup/Panel/Info/Effect").text, "x2 Harvest Speed");

        ASSERT_TRUE(g.game.Tap("SellManagerPopup/Panel/SellHalfButton"));
        EXPECT_EQ(g.Cash(), c.refund);
        EXPECT_EQ(g.hub().GetDiamond(), 3) << "the refund is fruit";
        EXPECT_TRUE(g.world().profile.empty());
        EXPECT_EQ(g.hub().Profile(sold), nullptr);
        EXPECT_FALSE(g.game.Shows(kSale));
        EXPECT_TRUE(g.IdleRows().empty());
        EXPECT_TRUE(g.game.Shows("ManagerPopup/Panel/IdleList/NoAvailableFairyBg"));
        EXPECT_TRUE(g.WarningSays(std::string("Manager sold for <color=#FBFF00FF>") + c.shown + "</color> coin"));
    }
}

// A sale at full price needs the network and a video watched to its end; until then the
// confirmation stays open and nothing is paid.
TEST(HiringTest, SellingAtFullPricePaysOnlyOnceAVideoWasWatchedToItsEnd) {
    struct Case {
        const char* name;
        bool online;
        // Says how the scripted video finishes. The offline case does nothing here, as no video
        // was started.
        std::function<void(ScriptedAdNetwork&)> end;
        double paid;
        const char* warning;
    };
    const Case cases[] = {
        {"offline", false, [](ScriptedAdNetwork&) {}, 0.0, kOffline},
        {"closed early", true, [](ScriptedAdNetwork& ads) { ads.CloseEarly(); }, 0.0, nullptr},
        {"watched", true, [](ScriptedAdNetwork& ads) { ads.WatchToTheEnd(); }, 7.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HiringGame g;
        g.Start(1, {Fairy(Location::Kitchen, false, 0, 7.0)});
        // Set after the game has booted, so the connection state is what the press on the sell
        // button meets.
        g.game.backend.network.connected = c.online;
        g.OpenFor(Location::Kitchen);
        ASSERT_TRUE(g.TapRow(g.Id(0), "UnassignLayout/SellButton"));
        g.game.Run(1.0);
        ASSERT_TRUE(g.game.Tap("SellManagerPopup/Panel/SellFullButton"));
        // The video shows exactly when the network is up, so offline the press leads straight to
        // the warning.
        EXPECT_EQ(g.game.ads.showing, c.online);
        g.game.Run(1.0);
        EXPECT_EQ(g.Cash(), 0.0) << "nothing while the video plays";
        c.end(g.game.ads);
        // Gives the game a moment to act on the end of the video. The offline warning has to be
        // still on screen after this and the second before it.
        g.game.Run(0.2);

        // A payment and a sale go together: without the 7 fruit the fairy stays in the list and
        // the confirmation stays open.
        const bool sold = c.paid > 0.0;
        EXPECT_EQ(g.Cash(), c.paid);
        EXPECT_EQ(g.world().profile.size(), sold ? 0u : 1u);
        EXPECT_EQ(g.game.Shows(kSale), !sold) << "the confirmation stays open until a sale";
        if (c.warning != nullptr) {
            EXPECT_TRUE(g.WarningSays(c.warning));
        }
    }
}

// The first hire takes the seat of floor 1 as index 0, the second finds it taken and stays idle as
// index 1, and the lift hire is index 2. That gives the counters 2 and 1 checked after the
// restart.
TEST(HiringTest, TheHiredFairiesKeepTheirSeatsAndCountersAcrossARestart) {
    HiringGame g;
    g.Start(2, {}, 1e6);
    g.OpenFor(Location::Kitchen, 1);
    ASSERT_TRUE(g.game.Tap(kHire));
    ASSERT_TRUE(g.game.Tap(kHire));
    ASSERT_TRUE(g.game.Tap("ManagerPopup/Panel/CloseButton"));
    g.OpenFor(Location::Elevator);
    ASSERT_TRUE(g.game.Tap(kHire));
    // A copy, not a reference, because the world it comes from is gone after the restart.
    const std::vector<ManagerProfile> before = g.world().profile;

    g.game.Restart();
    g.game.StartGame();
    EXPECT_EQ(g.world().profile, before);
    EXPECT_EQ(g.world().kitchenRecruitment, 2);
    EXPECT_EQ(g.world().elevatorRecruitment, 1);
    EXPECT_EQ(g.Slot(Location::Kitchen, 1).profileId, g.Id(0));
    EXPECT_FALSE(g.Slot(Location::Kitchen, 0).hasManager);
    EXPECT_EQ(g.Slot(Location::Elevator).profileId, g.Id(2));
    // Opened at floor 0 although both kitchen fairies were hired from floor 1: idle fairies are
    // listed by kind, not by branch, while the working one shows only at its own seat.
    g.OpenFor(Location::Kitchen, 0);
    EXPECT_EQ(g.IdleRows(), std::vector<int>{g.Id(1)});
    EXPECT_TRUE(g.WorkingRows().empty());
}

// Each station's seat opens the list of its kind, empty or with its fairy on it; a tap on the
// fairy still reports the fairy.
TEST(HiringTest, EverySeatOpensTheListOfItsKind) {
    struct Case {
        Location location;
        const char* title;
        const char* emptySlot;
        const char* header;
    };
    // The texts are compared character by character, including the typographic apostrophe and the
    // no-break spaces in the lift's lines, so typing ordinary ones here would fail.
    const Case cases[] = {
        {Location::Kitchen, "Branch Fairy", "A Fairy Will Keep The Weasel Going", "branch_box_full"},
        {Location::Elevator, "Jim\u2019s Fairy", "A Fairy Will\u00A0Remind Jim\u00A0To Climb", "lift_pulley"},
        {Location::Restaurant, "Silo Fairy", "A Fairy Will Keep The Weasel Going", "silo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        HiringGame g;
        g.Start(1, {}, 1e6);
        g.OpenFor(c.location);
        EXPECT_EQ(g.game.TextOf("ManagerPopup/Panel/Ribbon/Title").text, c.title);
        EXPECT_EQ(g.game.TextOf("ManagerPopup/Panel/NoFairyLabel/Text").text, c.emptySlot);
        EXPECT_EQ(g.game.ImageOf("ManagerPopup/Panel/TopHeader").sprite, c.header);
        // Takes the latest screen view, since booting the game may have reported others before the
        // list opened.
        const AnalyticsEvent visit = g.game.Events(AnalyticsNames::kScreenView).back();
        EXPECT_EQ(GameHarness::Parameter(visit, AnalyticsNames::kScreenName), "EditFairy");
        ASSERT_TRUE(g.game.Tap(kHire));
        EXPECT_EQ(g.world().profile[0].location, c.location);
        ASSERT_TRUE(g.game.Tap("ManagerPopup/Panel/CloseButton"));
        EXPECT_EQ(g.game.Events("ClosePopup").size(), 1u);

        ASSERT_TRUE(g.Slot(c.location).hasManager);
        // Counted just before the second opening, so the check is about this one tap and not about
        // the total so far.
        const std::size_t clicks = g.game.Events("ClickFairy").size();
        g.OpenFor(c.location);
        EXPECT_EQ(g.game.Events("ClickFairy").size(), clicks + 1) << "the tap lands on the seated fairy";
        EXPECT_EQ(g.WorkingRows(), std::vector<int>{g.Id(0)});
    }
}

// Opening a branch's seat while its hint shows ends the seat step; the list then points at the hire
// button until it is pressed, whether or not the hire is paid for, and the special hire appears.
TEST(HiringTest, TheGuidedStepsLeadFromTheSeatToTheHireButton) {
    HiringGame g;
    // Steps 1 to 4 are done, so the game starts at step 5. The 10 fruit are too few for the 1K
    // price, which separates pressing the button from really hiring.
    g.Start(1, {}, 10.0, 0, {1, 2, 3, 4});
    ASSERT_TRUE(g.game.Shows("Tutorial_5"));
    EXPECT_FALSE(g.game.Shows("ManagerPopup/Panel/HireSpecial"));
    g.OpenFor(Location::Kitchen);
    EXPECT_TRUE(GameManager::IsDoneTutorial(5));
    EXPECT_FALSE(g.game.Shows("Tutorial_5"));
    EXPECT_TRUE(g.game.Shows("ManagerPopup/Panel/HireButton/Tutorial_6"));

    ASSERT_TRUE(g.game.Tap(kHire));
    EXPECT_TRUE(g.world().profile.empty()) << "10 fruit buys no fairy";
    EXPECT_TRUE(GameManager::IsDoneTutorial(6));
    EXPECT_FALSE(g.game.Shows("ManagerPopup/Panel/HireButton/Tutorial_6"));
    EXPECT_TRUE(g.game.Shows("ManagerPopup/Panel/HireSpecial"));
    std::vector<AnalyticsEvent> steps = g.game.Events("tutorial");
    // Passing step 5 by opening the seat adds no event of this name; the single one belongs to
    // step 6.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(steps[0], "action_name"), "Step6");

    // The failed hire raised a warning and the boost popup. The warning has to leave first so that
    // it does not cover the close button, and the boost popup has to close before the list under
    // it can be reached.
    g.AwaitNoWarning();
    ASSERT_TRUE(g.game.Tap("BoostPopup/Panel/CloseButton"));
    ASSERT_TRUE(g.game.Tap("ManagerPopup/Panel/CloseButton"));
    g.OpenFor(Location::Kitchen);
    EXPECT_FALSE(g.game.Shows("ManagerPopup/Panel/HireButton/Tutorial_6")) << "the hint is gone for good";
    // The count is still one, so opening the list again neither repeats the hint nor reports the
    // step twice.
    EXPECT_EQ(g.game.Events("tutorial").size(), 1u);
}

}  // namespace
