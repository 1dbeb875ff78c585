#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "economy/Enums.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vec2.h"

class BigPrizePopup;
class Clock;
class Node;
class PreferenceStore;
class SpinWheel;
class Text;
struct Item;

// The prize wheel's screen: the price of a spin, free spins, the slots priced from the tree's
// progress each time it opens, and the payout of the slot the wheel stops on.
class SpinWheelScreenController : public Singleton<SpinWheelScreenController> {
public:
    static constexpr const char* kTotalSpinKey = "totalSpin";
    // The prize a spin drew, kept from the spin's start until it is paid: a run that ends while
    // the wheel turns pays it at the next start.
    static constexpr const char* kOwedPrizeKey = "SpinPrize";
    // Where an owed prize that cannot be read is kept as it was (with "-2", "-3"... when taken).
    static constexpr const char* kUnreadablePrizeKey = "SpinPrize.unreadable";
    static constexpr const char* kSpinRunning = "Spin Is Running";
    static constexpr const char* kSpinAlreadyRunning = "Spin Is Already Running";
    static constexpr const char* kNotEnoughCrystals = "Not Enough HoneyCrystals";
    // The spin that makes this many spins earns SpinMaster; the hint shows until then.
    static constexpr int kSpinMasterSpins = 10;
    // The slots the screen prices itself; the odd slots are priced too.
    static constexpr int kBranchFruitSlot = 2;
    static constexpr int kCrystalSlot = 6;
    // The branch-fruit slot pays this share of the next branch's price.
    static constexpr double kBranchFruitShare = 0.8;
    // Fruit icons that fly to the counter after a fruit prize, for show only.
    static constexpr int kFlyingFruit = 15;
    // A won boost runs this long once activated from the inventory.
    static constexpr int kBoostSeconds = 1800;
    // The screen slides in from and away to this offset, beyond the top of the screen.
    static constexpr Vec2 kAwayOffset{0.0f, 3000.0f};
    static constexpr double kSlideSeconds = 0.75;

    // Wired by the scene builder.
    PreferenceStore* store = nullptr;
    // The clock today's reminder is cancelled by.
    const Clock* clock = nullptr;
    // The whole screen, and the part of it that slides.
    Node* spinScreen = nullptr;
    Node* slidingPanel = nullptr;
    SpinWheel* spinWheel = nullptr;
    Text* spinCounterText = nullptr;
    Node* freeSpinText = nullptr;
    // Holds the text that shows the price.
    Node* paidSpinText = nullptr;
    Node* Info = nullptr;
    // Labels of the odd slots, in slot order, with their divisors of the branch price.
    std::vector<Text*> rewardText;
    std::vector<int> devideVal;
    // Fruit of the odd slots, priced at each opening.
    std::vector<double> rewardVal;
    Text* fruitText = nullptr;
    Text* _crystalreward = nullptr;
    // Where the show-only fruit icons fly.
    Node* Fruitparent = nullptr;
    BigPrizePopup* bigPrizePopup = nullptr;

    // Adds trees (a hundredth per tree coin) to the player's count; optional.
    std::function<void(float)> updateTree;
    // Stores a won boost in the boost inventory; optional.
    std::function<void(const Item&)> addToInventory;
    // Cancels today's free-spin reminder, given the Unix time now; optional.
    std::function<void(std::int64_t)> cancelReminder;
    // Hands an earned badge to the badge service; optional.
    std::function<void(Badge)> unlockBadge;

    // Also starts the payout of a prize the last run drew and did not pay, once the world is loaded.
    void Awake() override;

    // Pays a prize that a spin drew and did not pay (the run ended or its turn was cut off), once;
    // a stored prize that cannot be read is kept aside and pays nothing. True when one was paid.
    bool PayOwedPrize();

    // The main screen's button, the daily spin, a caught toucan and the offline earnings open it.
    void OpenScreen();
    // The spin button.
    void ClickOnSpinWheel();
    // The close button, a tap beside the screen and Back: refused while the wheel turns.
    void ScreenDisable();
    // Shows the free face of the spin button while free spins are held, else the paid one with its price.
    void InitializeSpinbuttontext();

    // Free spins held; they last for this run of the game only.
    int spinCounter() const { return _spincounter; }
    // Setting it to 0 cancels today's reminder.
    void SetSpinCounter(int value);
    // Spins ever made, free and paid, kept in the preference store.
    int totalSpin() const;
    void SetTotalSpin(int value);
    // Honey crystals the next paid spin costs.
    int SpinPrice() const;
    // The screen is open (and not sliding away).
    bool IsOpen() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // A drawn slot and what it pays, priced when the spin started.
    struct WonPrize {
        int slot = 0;
        double value = 0.0;
    };

    Task PayOwedPrizeAtStart();
    void PriceSlots();
    // The prize of that slot at today's prices; nothing (logged) for a slot that has none.
    std::optional<WonPrize> PrizeOf(int slot) const;
    void KeepOwedPrize(const WonPrize& won);
    std::optional<WonPrize> ReadOwedPrize();
    void SetAsideOwedPrize(const std::string& error);
    void FinishSpin();
    // The spin that makes kSpinMasterSpins earns the badge and hides the hint.
    void CountSpinMaster();
    void PayPrize(const WonPrize& won);
    void PayFruit(double amount);
    void PayBoost(int effective);
    void Announce(const std::string& message, int picture, bool hasInventory);

    int _spincounter = 0;
    bool closing = false;
    // The prize of the spin turning now.
    std::optional<WonPrize> turningPrize;
    // False once an unreadable owed prize could not be kept aside: this run then leaves it in place.
    bool owedPrizeKept = true;
    Vec2 home;
};
