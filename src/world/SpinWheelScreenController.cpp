/*
 * Runs the prize wheel's screen: it prices the slots, charges for a spin, and pays what the wheel
 * drew. The prize is fixed when the wheel starts, held in turningPrize and also written to the
 * store, so a spin that is cut off can be paid later by PayOwedPrize. Even slots take their amount
 * from the wheel's own list, odd ones from rewardVal. PriceSlots therefore has to run before a
 * spin, as OpenScreen sees to. Once owedPrizeKept is false, stored prizes are neither read nor
 * written.
 */
#include "world/SpinWheelScreenController.h"

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"
#include "platform/store/KeepAside.h"
#include "platform/store/PreferenceStore.h"
#include "rewards/CoinItemPool.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"
#include "world/BigPrizePopup.h"
#include "world/SpinWheel.h"

namespace {

// The tree-coin slot is painted with four coins; its announcement says so.
constexpr const char* kTreeCoinMessage = "4 Tree Coins";
constexpr float kTreeCoinsPerTree = 100.0f;
constexpr float kPriceStep = 0.8f;

void PlaySound(const char* clip) {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play(clip);
    }
}

void Warn(const char* text) {
    if (Notification* notification = Notification::TryInstance()) {
        notification->Warning(text);
    }
}

int BranchCount() { return GameManager::Instance().BranchCount(); }

bool WorldLoaded() {
    GameManager* hub = GameManager::TryInstance();
    return hub != nullptr && hub->HasWorld();
}

}  // namespace

void SpinWheelScreenController::Awake() {
    if (slidingPanel != nullptr) {
        // The panel has to stand kAwayOffset from its open place when this runs; home is where it
        // slides in to, and home + kAwayOffset where it slides out to.
        home = slidingPanel->localPosition() - kAwayOffset;
    }
    // A task, since the screen is hidden at start and a hidden controller is not started.
    StartTask(PayOwedPrizeAtStart());
}

Task SpinWheelScreenController::PayOwedPrizeAtStart() {
    auto loaded = WaitUntil(&WorldLoaded);
    co_await loaded;
    // The result is not needed: a prize that cannot be paid now is tried again when the screen
    // opens or a spin is asked for.
    PayOwedPrize();
}

// Returns true only when a prize was paid. While the wheel turns, the stored prize belongs to that
// spin and FinishSpin pays it, so this must keep away.
bool SpinWheelScreenController::PayOwedPrize() {
    if (spinWheel == nullptr || spinWheel->IsTurning() || !WorldLoaded()) {
        return false;
    }
    std::optional<WonPrize> owed = ReadOwedPrize();
    if (!owed) {
        return false;
    }
    // Cleared before it pays: a prize that stayed stored could be paid twice.
    if (!store->DeleteKey(kOwedPrizeKey)) {
        Log::Get().error("The spin prize owed under {0} cannot be cleared; it is paid once it can be", kOwedPrizeKey);
        return false;
    }
    Log::Get().info("A spin that ended before its payout pays its prize now: slot {0}, {1}", owed->slot,
                    owed->value);
    // No spin was made since the one that drew it: the count is still that spin's.
    CountSpinMaster();
    PayPrize(*owed);
    return true;
}

// Gives the stored prize only if PayPrize can pay it as it stands; text that fails a check is set
// aside. The caller makes sure that spinWheel is not null.
std::optional<SpinWheelScreenController::WonPrize> SpinWheelScreenController::ReadOwedPrize() {
    if (store == nullptr || !owedPrizeKept || !store->HasKey(kOwedPrizeKey)) {
        return std::nullopt;
    }
    std::optional<StoredValue> stored = store->GetStored(kOwedPrizeKey);
    if (!stored || stored->type != StoredValue::kText || !std::holds_alternative<std::string>(stored->value)) {
        SetAsideOwedPrize("it is not text");
        return std::nullopt;
    }
    nlohmann::json json = nlohmann::json::parse(std::get<std::string>(stored->value), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        SetAsideOwedPrize("it is not a JSON object");
        return std::nullopt;
    }
    auto slot = json.find("slot");
    // Compared as long long before it is narrowed to int, so a huge number is refused rather than
    // wrapped into a valid slot. A wheel of 8 slots accepts 0 to 7.
    if (slot == json.end() || !slot->is_number_integer() || slot->get<long long>() < 0 ||
        slot->get<long long>() >= static_cast<long long>(spinWheel->prize.size())) {
        SetAsideOwedPrize("\"slot\" is not a slot of the wheel");
        return std::nullopt;
    }
    WonPrize won;
    won.slot = slot->get<int>();
    auto value = json.find("value");
    if (value == json.end() || !value->is_number() || !std::isfinite(value->get<double>()) ||
        value->get<double>() < 0.0) {
        SetAsideOwedPrize("\"value\" is not an amount");
        return std::nullopt;
    }
    won.value = value->get<double>();
    // Boosts and crystals are cast to int when paid, so a fraction or a value beyond int is
    // refused for the slots that count. Fruit has no such limit: 2.5 passes on a fruit slot but
    // not on a crystal slot.
    bool counted = won.slot % 2 == 0 &&
                   spinWheel->prize[static_cast<std::size_t>(won.slot)].prizeType != PrizeType::FRUIT;
    if (counted && (won.value != std::trunc(won.value) ||
                    won.value > static_cast<double>(std::numeric_limits<int>::max()))) {
        SetAsideOwedPrize("\"value\" is not a count that slot can pay");
        return std::nullopt;
    }
    return won;
}

// Moves unreadable text to another key, which frees the usual one for later spins.
void SpinWheelScreenController::SetAsideOwedPrize(const std::string& error) {
    std::optional<std::string> aside = KeepAside(*store, kOwedPrizeKey, kUnreadablePrizeKey);
    if (!aside) {
        // Never overwritten while it could not be kept elsewhere.
        owedPrizeKept = false;
        Log::Get().error("The spin prize owed under {0} cannot be read ({1}) nor kept aside; it is left as it is, "
                         "pays nothing, and this run keeps no prize of its spins",
                         kOwedPrizeKey, error);
        return;
    }
    if (!store->DeleteKey(kOwedPrizeKey)) {
        // The text is copied but still in place; without this it would be read and set aside again
        // on the next try.
        owedPrizeKept = false;
    }
    Log::Get().error("The spin prize owed under {0} cannot be read ({1}); it is kept under {2} and pays nothing",
                     kOwedPrizeKey, error, *aside);
}

void SpinWheelScreenController::KeepOwedPrize(const WonPrize& won) {
    if (store == nullptr || !owedPrizeKept) {
        return;
    }
    nlohmann::json json = {{"slot", won.slot}, {"value", won.value}};
    // A failed write does not stop the spin, which still pays from turningPrize when it ends.
    if (!store->SetString(kOwedPrizeKey, json.dump())) {
        Log::Get().error("The prize of this spin could not be kept under {0}; a quit before it is paid loses it",
                         kOwedPrizeKey);
    }
}

void SpinWheelScreenController::OpenScreen() {
    if (bigPrizePopup != nullptr) {
        bigPrizePopup->ResetScale();
    }
    if (spinWheel != nullptr) {
        // Recover lifts the guard of a cut-off spin, and the next call pays its prize. The stored
        // amount is the one drawn, so the new prices set further down do not change it.
        spinWheel->Recover();
    }
    // A spin whose turn was cut off pays what it drew.
    PayOwedPrize();
    closing = false;
    SetShown(spinScreen, true);
    PlaySound("Popup");
    if (slidingPanel != nullptr) {
        TweenManager& tweens = TweenManager::For(*slidingPanel);
        // The panel may still be sliding out from the last close; that move has to end before the
        // one towards home begins.
        tweens.KillTweensOf(slidingPanel);
        tweens.Move(*slidingPanel, home, kSlideSeconds).SetEase(Ease::OutSine).SetTarget(slidingPanel);
    }
    if (totalSpin() >= kSpinMasterSpins) {
        SetShown(Info, false);
    }
    InitializeSpinbuttontext();
    GameUtilities::String::ToText(spinCounterText, std::to_string(totalSpin()));
    PriceSlots();
}

// Sets the amounts on the wheel from the price of a branch at the current branch count, and shows
// them. What is written here is what PrizeOf reads when a slot is drawn.
void SpinWheelScreenController::PriceSlots() {
    GameProcess& process = GameProcess::Instance();
    int branches = BranchCount();
    double branchPrice = process.GetFloorPrice(branches);
    double fruit = kBranchFruitShare * branchPrice;
    GameUtilities::String::ToText(fruitText, GameUtilities::Currencies::Convert(fruit));
    std::vector<Prize>* slots = spinWheel != nullptr ? &spinWheel->prize : nullptr;
    if (slots != nullptr && slots->size() > static_cast<std::size_t>(kBranchFruitSlot)) {
        (*slots)[kBranchFruitSlot].prizeValue = fruit;
    }
    rewardVal.clear();
    for (std::size_t i = 0; i < rewardText.size(); ++i) {
        // Entry i belongs to slot i * 2 + 1. With a branch price of 1000 and a first divisor of 4,
        // slot 1 pays 250.
        int divisor = i < devideVal.size() ? devideVal[i] : 0;
        if (divisor <= 0) {
            Log::Get().error("The wheel's fruit slot {0} has no divisor above 0; it pays nothing", i * 2 + 1);
            // A 0 is stored rather than nothing, so the amounts after it keep their slots.
            rewardVal.push_back(0.0);
        } else {
            rewardVal.push_back(branchPrice / divisor);
        }
        GameUtilities::String::ToText(rewardText[i], GameUtilities::Currencies::Convert(rewardVal.back()));
    }
    int crystals = process.GetManagerCrystalPrice(branches);
    GameUtilities::String::ToText(_crystalreward, std::to_string(crystals));
    if (slots != nullptr && slots->size() > static_cast<std::size_t>(kCrystalSlot)) {
        (*slots)[kCrystalSlot].prizeValue = crystals;
    }
}

void SpinWheelScreenController::InitializeSpinbuttontext() {
    bool free = spinCounter() > 0;
    SetShown(freeSpinText, free);
    SetShown(paidSpinText, !free);
    if (!free && paidSpinText != nullptr) {
        GameUtilities::String::ToText(paidSpinText->GetComponentInChildren<Text>(), std::to_string(SpinPrice()));
    }
}

// Starts a spin in a fixed order: the guard, any prize still owed, the charge, the count, then the
// wheel. A refused press returns before anything is charged or counted.
void SpinWheelScreenController::ClickOnSpinWheel() {
    if (spinWheel == nullptr) {
        return;
    }
    if (!spinWheel->AllowToSpin()) {
        Warn(kSpinAlreadyRunning);
        return;
    }
    // The one prize kept is this spin's: an earlier one still owed is paid first.
    PayOwedPrize();
    GameManager& hub = GameManager::Instance();
    // Free spins are used up before crystals are asked for. The price is read before the count
    // goes up below, so it is the one the button showed.
    if (spinCounter() <= 0) {
        int price = SpinPrice();
        if (hub.GetDiamond() < price) {
            Warn(kNotEnoughCrystals);
            PlaySound("Notification");
            return;
        }
        Tracking::Instance().CurrencySpendEvent("spin_wheel", "honey_crystals", std::to_string(price));
        // SetDiamond takes a change, not a new balance, so a negative number spends.
        hub.SetDiamond(-price);
    } else {
        SetSpinCounter(spinCounter() - 1);
    }
    Tracking::Instance().ClickItemEvent("Branch number", std::to_string(hub.BranchCount()));
    // Counted at the start, so CountSpinMaster sees this spin included when the prize is paid,
    // even if that happens in a later run.
    SetTotalSpin(totalSpin() + 1);
    InitializeSpinbuttontext();
    PlaySound("SpinWheel");
    // StartSpin returns the slot at once, while the callback comes only after the sparkle, so
    // turningPrize is set before FinishSpin needs it. A result of -1 leaves no prize.
    int slot = spinWheel->StartSpin([this](int) { FinishSpin(); });
    turningPrize = slot >= 0 ? PrizeOf(slot) : std::nullopt;
    if (turningPrize) {
        KeepOwedPrize(*turningPrize);
    }
}

std::optional<SpinWheelScreenController::WonPrize> SpinWheelScreenController::PrizeOf(int slot) const {
    // Odd slots read rewardVal at half their number: slot 3 gives 3 / 2 = 1, the second entry. A
    // negative slot has a remainder of -1 or 0, so it falls through to the range check below.
    if (slot % 2 == 1) {
        std::size_t position = static_cast<std::size_t>(slot / 2);
        if (position >= rewardVal.size()) {
            Log::Get().error("The wheel stopped on fruit slot {0}, which has no amount; it pays nothing", slot);
            return std::nullopt;
        }
        return WonPrize{slot, rewardVal[position]};
    }
    if (slot < 0 || static_cast<std::size_t>(slot) >= spinWheel->prize.size()) {
        Log::Get().error("The wheel stopped on slot {0}, which it does not have", slot);
        return std::nullopt;
    }
    return WonPrize{slot, spinWheel->prize[static_cast<std::size_t>(slot)].prizeValue};
}

void SpinWheelScreenController::FinishSpin() {
    std::optional<WonPrize> won = turningPrize;
    // Taken out of the member before paying, so the same prize cannot be paid from it again.
    turningPrize.reset();
    // Here a failed delete does not hold back the payout, unlike in PayOwedPrize.
    if (won && store != nullptr && owedPrizeKept && store->HasKey(kOwedPrizeKey) &&
        !store->DeleteKey(kOwedPrizeKey)) {
        Log::Get().error("The paid spin prize under {0} cannot be cleared; the next start pays it again",
                         kOwedPrizeKey);
    }
    CountSpinMaster();
    if (won) {
        PayPrize(*won);
    }
}

void SpinWheelScreenController::CountSpinMaster() {
    // Tested for equality, so spins beyond the goal do not unlock the badge again. OpenScreen uses
    // at least instead, to keep Info hidden from then on.
    if (totalSpin() == kSpinMasterSpins) {
        if (unlockBadge) {
            unlockBadge(Badge::SpinMaster);
        }
        SetShown(Info, false);
    }
}

void SpinWheelScreenController::PayPrize(const WonPrize& won) {
    // The odd slots pay fruit whatever type the wheel's list gives them, and without the big
    // popup.
    if (won.slot % 2 == 1) {
        PayFruit(won.value);
        return;
    }
    switch (spinWheel->prize[static_cast<std::size_t>(won.slot)].prizeType) {
        case PrizeType::BOOST:
            PayBoost(static_cast<int>(won.value));
            break;
        case PrizeType::FRUIT:
            Announce(GameUtilities::Currencies::Convert(won.value) + " Fruit", BigPrizePopup::kFruitPicture, false);
            PayFruit(won.value);
            break;
        case PrizeType::HONEYCRYSTAL: {
            int crystals = static_cast<int>(won.value);
            Announce(std::to_string(crystals) + " Honey Crystals", BigPrizePopup::kCrystalPicture, false);
            GameManager::Instance().SetDiamond(crystals);
            break;
        }
        case PrizeType::TREECOIN:
            Announce(kTreeCoinMessage, BigPrizePopup::kTreeCoinPicture, false);
            if (updateTree) {
                // The counter works in trees: 4 coins become 0.04.
                updateTree(static_cast<float>(won.value) / kTreeCoinsPerTree);
            } else {
                Log::Get().warn("No tree counter takes the wheel's {0} tree coins", won.value);
            }
            break;
        case PrizeType::WAKESLOTH:
            break;
    }
}

// Paid in full at once; the icons that follow only show it.
void SpinWheelScreenController::PayFruit(double amount) {
    GameManager::Instance().SetCash(amount);
    CoinItemPool* coins = CoinItemPool::TryInstance();
    if (coins != nullptr && Fruitparent != nullptr) {
        coins->Pool(*Fruitparent, 0.0, false, kFlyingFruit);
    }
}

void SpinWheelScreenController::PayBoost(int effective) {
    Item item;
    item.duration = kBoostSeconds;
    item.effective = effective;
    item.itemCount = 1;
    // The boost goes to the inventory whatever its strength, but only 2, 4 and 10 have an
    // announcement.
    if (addToInventory) {
        addToInventory(item);
    } else {
        Log::Get().warn("No boost inventory takes the wheel's x{0} boost", effective);
    }
    switch (effective) {
        case 2:
            Announce("X2 Boost", BigPrizePopup::kBoostX2Picture, true);
            break;
        case 4:
            Announce("X4 Boost", BigPrizePopup::kBoostX4Picture, true);
            break;
        case 10:
            Announce("X10 Boost", BigPrizePopup::kBoostX10Picture, true);
            break;
        default:
            break;
    }
}

void SpinWheelScreenController::Announce(const std::string& message, int picture, bool hasInventory) {
    // Without a popup the prize is still paid, just not announced.
    if (bigPrizePopup == nullptr) {
        return;
    }
    bigPrizePopup->SetRewardText(message);
    bigPrizePopup->Show(picture, hasInventory);
}

void SpinWheelScreenController::ScreenDisable() {
    // Closing is refused until the prize has been handed over, because the flag stays up through
    // turn, sparkle and payout.
    if (spinWheel != nullptr && spinWheel->spinning) {
        Warn(kSpinRunning);
        return;
    }
    if (slidingPanel == nullptr) {
        SetShown(spinScreen, false);
        return;
    }
    // The screen stays active until the slide ends, so this flag is what makes IsOpen false
    // straight away.
    closing = true;
    Node* screen = spinScreen;
    TweenManager& tweens = TweenManager::For(*slidingPanel);
    tweens.KillTweensOf(slidingPanel);
    tweens.Move(*slidingPanel, home + kAwayOffset, kSlideSeconds)
        .SetEase(Ease::OutSine)
        .SetTarget(slidingPanel)
        .OnComplete([screen] { SetShown(screen, false); });
}

void SpinWheelScreenController::SetSpinCounter(int value) {
    _spincounter = value;
    // The reminder is called off when the last free spin is gone. It gets the time in whole
    // seconds, rounded down.
    if (value == 0 && cancelReminder && clock != nullptr) {
        cancelReminder(static_cast<std::int64_t>(std::floor(clock->UnixTime())));
    }
}

int SpinWheelScreenController::totalSpin() const { return store != nullptr ? store->GetInt(kTotalSpinKey, 0) : 0; }

void SpinWheelScreenController::SetTotalSpin(int value) {
    if (store != nullptr) {
        store->SetInt(kTotalSpinKey, value);
    }
    GameUtilities::String::ToText(spinCounterText, std::to_string(value));
}

int SpinWheelScreenController::SpinPrice() const {
    // The price follows all spins made, free ones included. The first gives 0.8, cut to 0 and
    // raised to 1; the second 1.6, cut to 1; the third 2.4, cut to 2.
    int price = static_cast<int>(std::trunc(kPriceStep * static_cast<float>(totalSpin() + 1)));
    return price == 0 ? 1 : price;
}

bool SpinWheelScreenController::IsOpen() const {
    return spinScreen != nullptr && spinScreen->activeSelf() && !closing;
}

void SpinWheelScreenController::RequiredFields(Wiring& wiring) const {
    // The hooks for badge, tree counter, inventory and reminder are not required here; each is
    // tested where it is called.
    wiring.Need("store", store)
        .Need("clock", clock)
        .Need("spinScreen", spinScreen)
        .Need("slidingPanel", slidingPanel)
        .Need("spinWheel", spinWheel)
        .Need("spinCounterText", spinCounterText)
        .Need("freeSpinText", freeSpinText)
        .Need("paidSpinText", paidSpinText)
        .Need("Info", Info)
        .Need("rewardText", !rewardText.empty())
        .Need("fruitText", fruitText)
        .Need("_crystalreward", _crystalreward)
        .Need("Fruitparent", Fruitparent)
        .Need("bigPrizePopup", bigPrizePopup);
}
