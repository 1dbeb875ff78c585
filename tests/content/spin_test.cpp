/*
 * Plays the spin wheel through a running game and checks what a spin costs, where the wheel stops,
 * what each slot pays and what survives a quit. SpinTest seeds a save, starts the game and
 * attaches a Recorder to the screen's hooks; its helpers then open the wheel, spin it and clear
 * away the prize popup. Results are read from the database, the on-screen texts, the recorded hook
 * calls and the preference store. Stored values have to be in place before the game starts, and a
 * popup left by one spin is dismissed before the next. The last test leaves the fixture aside and
 * moves the clock to follow the daily free spin over several days.
 */
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/RemoteConfig.h"
#include "world/BigPrizePopup.h"
#include "world/DailyFreeSpin.h"
#include "world/SpinWheel.h"
#include "world/SpinWheelScreenController.h"

namespace {

// Appends to the first restaurant's kitchen, which must already exist in the database. The
// branches already there are kept and the new ones are numbered on from them.
void AddBranches(Database& database, int count) {
    auto& kitchen = database.restaurant[0].kitchen;
    for (int i = 0; i < count; ++i) {
        KitchenData branch;
        branch.level = 1;
        // The size is read before the push, so floor equals the index the branch is about to take:
        // with one entry present, the new branch gets floor 1.
        branch.floor = static_cast<int>(kitchen.size());
        kitchen.push_back(branch);
    }
}

// What the hooks of the wheel were handed.
struct Recorder {
    std::vector<float> trees;
    std::vector<Item> boosts;
    std::vector<std::int64_t> cancels;
    std::vector<Badge> badges;

    // The lambdas hold a pointer to this Recorder, so it must stay at the same address while the
    // screen can still call them. Each call is appended, so tests running several spins compare
    // sizes before and after.
    void Attach(SpinWheelScreenController& screen) {
        screen.updateTree = [this](float trees_) { trees.push_back(trees_); };
        screen.addToInventory = [this](const Item& item) { boosts.push_back(item); };
        screen.cancelReminder = [this](std::int64_t now) { cancels.push_back(now); };
        screen.unlockBadge = [this](Badge badge) { badges.push_back(badge); };
    }
};

class SpinTest : public ::testing::Test {
protected:
    // A tree of that many branches with that many crystals, the wheel's hooks recorded.
    void Start(int branches = 2, int crystals = 100) {
        game.SeedSave([&](Database& database) {
            AddBranches(database, branches);
            database.diamond = crystals;
        });
        game.StartGame();
        // Attached after the start, to the screen instance the started game uses. A restart is not
        // followed by another Attach, so tests read the hooks before restarting.
        hooks.Attach(screen());
    }

    SpinWheelScreenController& screen() { return SpinWheelScreenController::Instance(); }
    SpinWheel& wheel() { return *screen().spinWheel; }
    GameManager& hub() { return GameManager::Instance(); }

    // The footer's button opens the wheel; it has slid in a second later.
    void OpenWheel() {
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_TRUE(game.Tap("SpinButton"));
        game.Run(1.0);
        ASSERT_TRUE(game.Shows("SpinWheelScreen/Panel"));
    }

    // The prize announcement is put away with its close button, as a player does to spin again.
    void Dismiss() {
        if (game.Shows("BigPrizePopup")) {
            // Lets the popup's growing time pass before its close button is tapped. This moves the
            // game clock, so times and balances are best read after Dismiss.
            game.Run(BigPrizePopup::kGrowSeconds);
            EXPECT_TRUE(game.Tap("BigPrizePopup/Panel/CloseButton"));
        }
    }

    // Taps the spin button and plays until the wheel has paid; returns the slot it stopped on.
    int SpinToTheEnd() {
        Dismiss();
        // EXPECT is used because a fatal gtest assertion needs a function returning void, and this
        // one returns the slot.
        EXPECT_TRUE(game.Tap("SpinWheelButton"));
        EXPECT_TRUE(wheel().spinning);
        int frames = 0;
        // At most 600 frames are played, so a wheel that never stops fails the check below instead
        // of hanging the test.
        while (wheel().spinning && frames++ < 60 * 10) {
            game.Frame();
        }
        EXPECT_FALSE(wheel().spinning) << "the spin ends within its turn and the sparkle";
        return wheel().targetToStop;
    }

    // Free spins until the wheel stops on that slot; the fruit that spin paid, or nothing when it never does.
    std::optional<double> FruitOfSpinOn(int slot) {
        for (int tries = 0; tries < 80; ++tries) {
            // A fresh free spin for each try keeps the search independent of the crystals held.
            // The button has to be refreshed after the counter is set.
            screen().SetSpinCounter(1);
            screen().InitializeSpinbuttontext();
            // Read before the spin, so the difference afterwards is what this spin alone paid and
            // not the sum of the earlier tries.
            double cash = hub().database->cash;
            if (SpinToTheEnd() == slot) {
                return hub().database->cash - cash;
            }
        }
        return std::nullopt;
    }

    std::string Warning() { return game.TextOf("WarningPopup/Warning").text; }

    GameHarness game;
    Recorder hooks;
};

// The prices follow trunc(0.8 x (spins made + 1)) with a floor of 1. With none made, 0.8 truncates
// to 0 and is lifted to 1; with five made, 4.8 gives 4; with nine made, 8.0 gives 8.
TEST_F(SpinTest, APaidSpinCostsWhatTheSpinsEverMadeSay) {
    struct Case {
        int madeBefore;
        int price;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {9, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.madeBefore);
        // Each case needs its own stored total before the start, so it gets its own harness. The
        // fixture's game is not started here, and the singletons answer for the fresh one.
        GameHarness fresh;
        fresh.store.SetInt(SpinWheelScreenController::kTotalSpinKey, c.madeBefore);
        fresh.SeedSave([](Database& database) {
            AddBranches(database, 2);
            database.diamond = 50;
        });
        fresh.StartGame();
        ASSERT_TRUE(fresh.Tap("SpinButton"));
        fresh.Run(1.0);
        // The price is read before the tap, since the tap itself raises the total and with it the
        // next price.
        EXPECT_EQ(fresh.TextOf("SpinWheelButton/PaidSpin/Price").text, std::to_string(c.price));
        EXPECT_FALSE(fresh.Shows("SpinWheelButton/FreeSpin"));
        ASSERT_TRUE(fresh.Tap("SpinWheelButton"));
        // Checked straight after the tap: the charge and the new total are due when the spin
        // starts, not when it pays.
        EXPECT_EQ(GameManager::Instance().GetDiamond(), 50 - c.price);
        EXPECT_EQ(fresh.store.GetInt(SpinWheelScreenController::kTotalSpinKey), c.madeBefore + 1);
    }
}

TEST_F(SpinTest, TheFirstSpinsCostOneOneTwoAndAFreeSpinRaisesTheNextPrice) {
    Start();
    OpenWheel();
    std::vector<int> paid;
    for (int spin = 0; spin < 3; ++spin) {
        Dismiss();
        int before = hub().GetDiamond();
        ASSERT_TRUE(game.Tap("SpinWheelButton"));
        // Taken before the wheel has time to stop, because a crystal prize would otherwise hide
        // part of the price.
        paid.push_back(before - hub().GetDiamond());
        game.Run(7.0);
        ASSERT_FALSE(wheel().spinning);
    }
    EXPECT_EQ(paid, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(game.TextOf("SpinWheelScreen/Panel/SpinCount").text, "3");

    // Three spins have been made by now. The free one brings the total to four although it costs
    // nothing, which is why the next paid price moves on to 4.
    screen().SetSpinCounter(1);
    screen().InitializeSpinbuttontext();
    EXPECT_TRUE(game.Shows("SpinWheelButton/FreeSpin"));
    EXPECT_FALSE(game.Shows("SpinWheelButton/PaidSpin"));
    Dismiss();
    int before = hub().GetDiamond();
    ASSERT_TRUE(game.Tap("SpinWheelButton"));
    EXPECT_EQ(hub().GetDiamond(), before) << "a free spin charges nothing";
    EXPECT_EQ(screen().totalSpin(), 4);
    EXPECT_EQ(game.TextOf("SpinWheelButton/PaidSpin/Price").text, "4") << "trunc(0.8 x 5) after four spins";
    EXPECT_TRUE(game.Shows("SpinWheelButton/PaidSpin"));
}

// Odd slots pay a share of the branch price without a popup; even slots pay a boost, branch fruit,
// tree coins or crystals and announce it. Free spins are used so that any change in crystals comes
// from the prize.
TEST_F(SpinTest, TheWheelStopsOnWholeSlotsAndEachSlotPaysWhatItShows) {
    Start(3);
    OpenWheel();
    double branchPrice = GameProcess::Instance().GetFloorPrice(3);
    int crystalPrize = GameProcess::Instance().GetManagerCrystalPrice(3);
    EXPECT_EQ(game.TextOf("Wheel/Slot2/Label").text, GameUtilities::Currencies::Convert(0.8 * branchPrice));
    EXPECT_EQ(game.TextOf("Wheel/Slot3/Label").text, GameUtilities::Currencies::Convert(branchPrice / 4));
    EXPECT_EQ(game.TextOf("Wheel/Slot6/Label").text, std::to_string(crystalPrize));

    std::set<int> seen;
    // Ends as soon as each slot has been seen. If the eight slots were equally likely, 80 spins
    // would miss a given one with a chance of about 0.00002.
    for (int spin = 0; spin < 80 && seen.size() < wheel().prize.size(); ++spin) {
        SCOPED_TRACE(spin);
        screen().SetSpinCounter(1);
        screen().InitializeSpinbuttontext();
        double cash = hub().database->cash;
        int crystals = hub().GetDiamond();
        std::size_t trees = hooks.trees.size();
        std::size_t boosts = hooks.boosts.size();
        int slot = SpinToTheEnd();
        seen.insert(slot);

        float angle = wheel().wheel->rotation();
        // Eight slots share 360 degrees, 45 each. Slot 3 after five full turns is 1800 + 135 =
        // 1935, and the remainder by 360 is 135 again.
        EXPECT_FLOAT_EQ(std::fmod(angle, 360.0f), 45.0f * static_cast<float>(slot));
        EXPECT_GE(angle, 5.0f * 360.0f) << "five full turns before the slot";

        // These stay at zero and empty for whatever the slot does not pay, so the checks after the
        // branches also prove that nothing else was credited.
        double fruit = 0.0;
        int crystalGain = 0;
        std::string announced;
        if (slot % 2 == 1) {
            // Halving an odd slot gives the index: 1, 3, 5 and 7 become 0, 1, 2 and 3. Slot 3 so
            // pays a quarter of the branch price, as its label says.
            const int divisors[] = {10, 4, 5, 2};
            fruit = branchPrice / divisors[slot / 2];
        } else if (slot == 0) {
            ASSERT_EQ(hooks.boosts.size(), boosts + 1);
            EXPECT_EQ(hooks.boosts.back(), (Item{1800, 2, 1}));
            announced = "X2 Boost";
        } else if (slot == 2) {
            fruit = 0.8 * branchPrice;
            announced = GameUtilities::Currencies::Convert(fruit) + " Fruit";
        } else if (slot == 4) {
            ASSERT_EQ(hooks.trees.size(), trees + 1);
            // The hook receives hundredths: 0.04 is announced as 4 tree coins.
            EXPECT_FLOAT_EQ(hooks.trees.back(), 0.04f);
            announced = "4 Tree Coins";
        } else if (slot == 6) {
            crystalGain = crystalPrize;
            announced = std::to_string(crystalPrize) + " Honey Crystals";
        }
        EXPECT_DOUBLE_EQ(hub().database->cash, cash + fruit);
        EXPECT_EQ(hub().GetDiamond(), crystals + crystalGain);
        EXPECT_EQ(game.Shows("BigPrizePopup/Panel"), !announced.empty());
        if (!announced.empty()) {
            EXPECT_EQ(game.TextOf("BigPrizePopup/Panel/RewardText").text, announced);
            EXPECT_EQ(game.Shows("BigPrizePopup/Panel/InventoryNote"), slot == 0);
        }
    }
    EXPECT_EQ(seen.size(), 8u) << "every slot comes up";
}

// An amount passed through an int on its way to the database could not hold this prize. The game
// starts without crystals, as FruitOfSpinOn brings its own free spins.
TEST_F(SpinTest, TheBranchFruitSlotPaysBeyondThe32BitRangeInFull) {
    Start(29, 0);
    double branchFruit = 0.8 * GameProcess::Instance().GetFloorPrice(29);
    // Guards the test itself: should the price drop below INT_MAX, the payment below would no
    // longer prove anything about large amounts.
    ASSERT_GT(branchFruit, static_cast<double>(INT_MAX)) << "the tree is tall enough for a large prize";
    OpenWheel();
    std::optional<double> paid = FruitOfSpinOn(2);
    ASSERT_TRUE(paid);
    EXPECT_DOUBLE_EQ(*paid, branchFruit);
}

TEST_F(SpinTest, TooFewCrystalsSpendNothingAndWarn) {
    Start(2, 0);
    OpenWheel();
    ASSERT_TRUE(game.Tap("SpinWheelButton"));
    EXPECT_EQ(Warning(), "Not Enough HoneyCrystals");
    EXPECT_FALSE(wheel().spinning);
    EXPECT_EQ(hub().GetDiamond(), 0);
    EXPECT_EQ(screen().totalSpin(), 0);
    // The key must be absent, not merely zero: a refused spin writes no total to the store.
    EXPECT_FALSE(game.store.HasKey(SpinWheelScreenController::kTotalSpinKey));
}

TEST_F(SpinTest, WhileTheWheelTurnsItRefusesAnotherSpinAndStaysOpen) {
    Start();
    OpenWheel();
    ASSERT_TRUE(game.Tap("SpinWheelButton"));
    game.Run(1.0);
    // Read after the first spin was charged, so any further drop would come from a refused press.
    int crystals = hub().GetDiamond();
    struct Case {
        const char* what;
        // The ASSERTs inside these lambdas leave just the lambda, so the checks after the press
        // still run when a tap fails.
        std::function<void()> press;
        const char* warning;
    };
    const Case cases[] = {
        {"spin", [&] { ASSERT_TRUE(game.Tap("SpinWheelButton")); }, "Spin Is Already Running"},
        {"close", [&] { ASSERT_TRUE(game.Tap("SpinWheelScreen/Panel/CloseButton")); }, "Spin Is Running"},
        {"back", [&] { ASSERT_TRUE(game.Back()); }, "Spin Is Running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.press();
        game.Frame();
        EXPECT_EQ(Warning(), c.warning);
        EXPECT_EQ(hub().GetDiamond(), crystals);
        EXPECT_EQ(screen().totalSpin(), 1);
        EXPECT_TRUE(screen().IsOpen());
    }
    // Once the wheel has stopped, the same close button works, which shows that the refusal
    // depended on the running spin.
    game.Run(8.0);
    ASSERT_FALSE(wheel().spinning);
    Dismiss();
    ASSERT_TRUE(game.Tap("SpinWheelScreen/Panel/CloseButton"));
    game.Run(1.0);
    EXPECT_FALSE(game.Shows("SpinWheelScreen"));
}

TEST_F(SpinTest, UsingTheLastFreeSpinCancelsTodaysReminder) {
    Start();
    OpenWheel();
    // Going from two to one leaves the reminder alone; going from one to zero cancels it.
    screen().SetSpinCounter(2);
    screen().InitializeSpinbuttontext();
    SpinToTheEnd();
    EXPECT_TRUE(hooks.cancels.empty()) << "one free spin is still held";
    Dismiss();
    // Read after Dismiss, which may advance the clock, and right before the tap, so that the hook
    // gets the same moment. The clock has fractions while the hook takes whole seconds, hence the
    // floor.
    std::int64_t now = static_cast<std::int64_t>(std::floor(game.clock.UnixTime()));
    ASSERT_TRUE(game.Tap("SpinWheelButton"));
    EXPECT_EQ(hooks.cancels, (std::vector<std::int64_t>{now}));
    EXPECT_EQ(screen().spinCounter(), 0);
}

TEST_F(SpinTest, TheTenthSpinEarnsSpinMasterOnceAndTheHintStaysHidden) {
    // Nine spins are already on record, so the first one played here is the tenth. It costs 8
    // crystals and the next one trunc(0.8 x 11) = 8, well within the 100 seeded.
    game.store.SetInt(SpinWheelScreenController::kTotalSpinKey, 9);
    Start();
    OpenWheel();
    // The hint shows despite the nine stored spins, so the stored total alone does not hide it.
    EXPECT_TRUE(game.Shows("SpinInfo"));
    SpinToTheEnd();
    EXPECT_EQ(hooks.badges, (std::vector<Badge>{Badge::SpinMaster}));
    EXPECT_FALSE(game.Shows("SpinInfo"));
    SpinToTheEnd();
    EXPECT_EQ(hooks.badges.size(), 1u);

    game.Restart();
    game.StartGame();
    OpenWheel();
    EXPECT_FALSE(game.Shows("SpinInfo"));
}

// The whole amount has to be in the saved cash as soon as the wheel pays, with the flying fruit
// being mere display. Otherwise a quit in mid-flight would lose part of it, or a restart would add
// it again.
TEST_F(SpinTest, AQuitWhileTheFruitFliesKeepsThePrizeOnceAndForAll) {
    Start(3);
    OpenWheel();
    double before = 0.0;
    double amount = 0.0;
    // Stops at the first odd slot. Until then amount stays 0 and before is taken anew, so it ends
    // as the cash held just before the paying spin.
    for (int tries = 0; tries < 40 && amount == 0.0; ++tries) {
        screen().SetSpinCounter(1);
        screen().InitializeSpinbuttontext();
        before = hub().database->cash;
        int slot = SpinToTheEnd();
        if (slot % 2 == 1) {
            amount = screen().rewardVal[static_cast<std::size_t>(slot / 2)];
        }
    }
    ASSERT_GT(amount, 0.0) << "the wheel stopped on a fruit slot";
    ASSERT_FALSE(game.Find("Coins").children().empty()) << "the fruit is still flying";
    EXPECT_DOUBLE_EQ(hub().database->cash, before + amount);

    game.Restart();
    game.StartGame();
    EXPECT_DOUBLE_EQ(hub().database->cash, before + amount);
    // Gives a late second payment time to show up.
    game.Run(3.0);
    EXPECT_DOUBLE_EQ(hub().database->cash, before + amount);
}

// What the saved game holds that a prize adds to.
struct Counted {
    double fruit = 0.0;
    int crystals = 0;
};

// Asks the singleton anew on each call, so after a restart it reads the game now running.
Counted CountedNow() { return {GameManager::Instance().database->cash, GameManager::Instance().GetDiamond()}; }

// The slot is already known while the wheel turns, so the prize can be worked out before the quit
// and compared with what the next start credits.
TEST_F(SpinTest, AQuitWhileTheWheelTurnsPaysThatSpinsPrizeOnceAtTheNextStart) {
    Start(3, 100);
    OpenWheel();
    // Paid spins until one turns toward fruit or crystals, which the saved game counts; the
    // spins toward a boost or tree coins are let pay and another is tried.
    int slot = -1;
    for (int tries = 0; tries < 30; ++tries) {
        Dismiss();
        ASSERT_TRUE(game.Tap("SpinWheelButton"));
        game.Run(1.0);
        ASSERT_TRUE(wheel().IsTurning());
        // Slots 0 and 4 pay through the hooks, which leave no trace in the two amounts counted
        // here.
        if (wheel().targetToStop != 0 && wheel().targetToStop != 4) {
            slot = wheel().targetToStop;
            break;
        }
        game.Run(8.0);
    }
    ASSERT_GE(slot, 0) << "a spin turned toward fruit or crystals";
    Counted prize;
    // Odd slots take their fruit from rewardVal. With 0 and 4 ruled out above, the even slots left
    // are the branch fruit and the crystals, both held in the wheel's own prize list.
    if (slot % 2 == 1) {
        prize.fruit = screen().rewardVal[static_cast<std::size_t>(slot / 2)];
    } else if (slot == SpinWheelScreenController::kBranchFruitSlot) {
        prize.fruit = wheel().prize[static_cast<std::size_t>(slot)].prizeValue;
    } else {
        prize.crystals = static_cast<int>(wheel().prize[static_cast<std::size_t>(slot)].prizeValue);
    }
    ASSERT_GT(prize.fruit + prize.crystals, 0.0);
    // Taken after the charge and before any payment, so the expected crystals are this balance
    // plus the prize, without the price being refunded.
    Counted atQuit = CountedNow();

    game.Restart();
    game.StartGame();
    game.Run(1.0);
    EXPECT_DOUBLE_EQ(CountedNow().fruit, atQuit.fruit + prize.fruit);
    EXPECT_EQ(CountedNow().crystals, atQuit.crystals + prize.crystals) << "the crystals spent stay spent";
    EXPECT_FALSE(game.store.HasKey(SpinWheelScreenController::kOwedPrizeKey));

    Counted paid = CountedNow();
    // Opening the wheel and restarting once more gives an owed prize two further chances to be
    // paid again.
    screen().OpenScreen();
    game.Restart();
    game.StartGame();
    game.Run(1.0);
    EXPECT_DOUBLE_EQ(CountedNow().fruit, paid.fruit) << "paid once";
    EXPECT_EQ(CountedNow().crystals, paid.crystals);
}

TEST_F(SpinTest, ASpinKeepsItsPrizeStoredOnlyUntilItPays) {
    Start(3, 100);
    OpenWheel();
    ASSERT_TRUE(game.Tap("SpinWheelButton"));
    EXPECT_TRUE(game.store.HasKey(SpinWheelScreenController::kOwedPrizeKey)) << "kept as the spin starts";
    game.Run(8.0);
    ASSERT_FALSE(wheel().spinning);
    EXPECT_FALSE(game.store.HasKey(SpinWheelScreenController::kOwedPrizeKey));
    // Already includes the prize, so equal values after the restart mean that a finished spin owes
    // nothing.
    Counted paid = CountedNow();

    game.Restart();
    game.StartGame();
    game.Run(1.0);
    EXPECT_DOUBLE_EQ(CountedNow().fruit, paid.fruit);
    EXPECT_EQ(CountedNow().crystals, paid.crystals);
}

// A damaged entry must neither stop the start nor vanish: it moves unchanged to another key, the
// first key is freed and the balances stay as seeded.
TEST_F(SpinTest, AnUnreadableOwedPrizeIsLoggedKeptAsideAndPaysNothing) {
    // Being constexpr, both keys can be named in the lambdas below without a capture.
    constexpr const char* kOwed = SpinWheelScreenController::kOwedPrizeKey;
    constexpr const char* kAside = SpinWheelScreenController::kUnreadablePrizeKey;
    struct Case {
        const char* what;
        std::function<void(MemoryPreferenceStore&)> store;
        // Where it is kept: an earlier unreadable prize already holds the first key.
        std::string keptUnder;
    };
    // The wheel has slots 0 to 7, so 8 is one past the end. Slot 0 pays boosts, which come whole,
    // so 2.5 is refused; 1e12 crystals exceed the largest 32-bit int, 2147483647. An entry of the
    // wrong stored type is treated like broken text.
    const Case cases[] = {
        {"not JSON", [](MemoryPreferenceStore& store) { store.SetString(kOwed, "{\"slot\": 1,"); }, kAside},
        {"a slot the wheel lacks", [](MemoryPreferenceStore& store) { store.SetString(kOwed, R"({"slot":8,"value":5})"); },
         kAside},
        {"a negative amount", [](MemoryPreferenceStore& store) { store.SetString(kOwed, R"({"slot":1,"value":-5})"); },
         kAside},
        {"part of a boost", [](MemoryPreferenceStore& store) { store.SetString(kOwed, R"({"slot":0,"value":2.5})"); },
         kAside},
        {"crystals beyond an int",
         [](MemoryPreferenceStore& store) { store.SetString(kOwed, R"({"slot":6,"value":1e12})"); }, kAside},
        {"a number where text belongs", [](MemoryPreferenceStore& store) { store.SetInt(kOwed, 3); }, kAside},
        {"a second one",
         [](MemoryPreferenceStore& store) {
             // With the first key taken, the next unreadable prize goes to the same name with "-2"
             // added. The "[]" is valid JSON but not an object with a slot and a value.
             store.SetString(kAside, "the first");
             store.SetString(kOwed, "[]");
         },
         std::string(kAside) + "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness fresh;
        // Created before the start, because the messages are logged while the game starts up.
        LogCapture log;
        c.store(fresh.store);
        // Read before the start, which removes the entry. Comparing stored values instead of
        // strings also covers the case that holds an integer.
        std::optional<StoredValue> damaged = fresh.store.GetStored(kOwed);
        fresh.SeedSave([](Database& database) {
            AddBranches(database, 3);
            database.cash = 1000.0;
            database.diamond = 50;
        });
        fresh.StartGame();
        fresh.Run(1.0);
        EXPECT_TRUE(log.Contains("The spin prize owed under SpinPrize cannot be read"));
        EXPECT_TRUE(log.Contains("it is kept under " + c.keptUnder + " and pays nothing"));
        EXPECT_EQ(fresh.store.GetStored(c.keptUnder), damaged);
        EXPECT_FALSE(fresh.store.HasKey(kOwed));
        EXPECT_DOUBLE_EQ(GameManager::Instance().database->cash, 1000.0);
        EXPECT_EQ(GameManager::Instance().GetDiamond(), 50);
        if (c.keptUnder != kAside) {
            EXPECT_EQ(fresh.store.GetString(kAside), "the first") << "an earlier one stays as it was";
        }
    }
}

// One game stays open throughout, so a new day has to be noticed while running, not just at a
// start.
TEST(DailyFreeSpinAcrossMidnight, AGameLeftOpenGetsEachNewDaysSpinAtItsNoon) {
    using namespace std::chrono;
    // Turns a moment in June 2027 into Unix seconds, counting days since the epoch in UTC. at(10,
    // 23, 59, 30) plus the 40 seconds run below lands on 00:00:10 of the 11th.
    auto at = [](unsigned dayOfJune, int hour, int minute, int second) {
        sys_days date = year{2027} / June / day{dayOfJune};
        return static_cast<double>(date.time_since_epoch().count()) * 86400.0 + hour * 3600 + minute * 60 + second;
    };
    GameHarness game;
    game.store.SetString(RemoteConfigValues::kDailySpinAB.localKey, RemoteConfigValues::kDailySpinOn);
    game.store.SetInt(DailyFreeSpin::kNotificationSetKey, 1);
    // Marks the spin of the 10th as already given, so the counter starts at zero and the first
    // grant can only be that of the 11th.
    game.store.SetString(DailyFreeSpin::kGrantedDayKey, "2027-06-10");
    game.clock.Set(at(10, 23, 59, 30));
    game.SeedSave([](Database& database) { AddBranches(database, 3); });
    game.StartGame();
    SpinWheelScreenController& wheel = SpinWheelScreenController::Instance();
    game.Run(40.0);
    EXPECT_EQ(wheel.spinCounter(), 0) << "past midnight, before the new day's noon";

    struct Moment {
        const char* when;
        double at;
        int spins;
    };
    // The order matters, as spins pile up unused: noon on the 11th gives one, the evening adds
    // none and the 12th brings the second.
    const Moment moments[] = {
        {"11:59:58 on the 11th", at(11, 11, 59, 58), 0},
        {"noon on the 11th", at(11, 12, 0, 1), 1},
        {"evening on the 11th", at(11, 20, 0, 0), 1},
        {"after noon on the 12th, the game having stood open", at(12, 15, 0, 0), 2},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.when);
        game.clock.Set(moment.at);
        // One second is played after each jump so that the game can notice the time. From 11:59:58
        // that reaches 11:59:59, still short of noon.
        game.Run(1.0);
        EXPECT_EQ(wheel.spinCounter(), moment.spins);
    }
    EXPECT_EQ(game.store.GetString(DailyFreeSpin::kGrantedDayKey), "2027-06-12");
}

}  // namespace
