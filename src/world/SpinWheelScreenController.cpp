#include "world/SpinWheelScreenController.h"

#include <cmath>
#include <string>

#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"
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

}  // namespace

void SpinWheelScreenController::Awake() {
    if (slidingPanel != nullptr) {
        home = slidingPanel->localPosition() - kAwayOffset;
    }
}

void SpinWheelScreenController::OpenScreen() {
    if (bigPrizePopup != nullptr) {
        bigPrizePopup->ResetScale();
    }
    if (spinWheel != nullptr) {
        spinWheel->Recover();
    }
    closing = false;
    SetShown(spinScreen, true);
    PlaySound("Popup");
    if (slidingPanel != nullptr) {
        TweenManager& tweens = TweenManager::For(*slidingPanel);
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
        int divisor = i < devideVal.size() ? devideVal[i] : 0;
        if (divisor <= 0) {
            Log::Get().error("The wheel's fruit slot {0} has no divisor above 0; it pays nothing", i * 2 + 1);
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

void SpinWheelScreenController::ClickOnSpinWheel() {
    if (spinWheel == nullptr) {
        return;
    }
    if (!spinWheel->AllowToSpin()) {
        Warn(kSpinAlreadyRunning);
        return;
    }
    GameManager& hub = GameManager::Instance();
    if (spinCounter() <= 0) {
        int price = SpinPrice();
        if (hub.GetDiamond() < price) {
            Warn(kNotEnoughCrystals);
            PlaySound("Notification");
            return;
        }
        Tracking::Instance().CurrencySpendEvent("spin_wheel", "honey_crystals", std::to_string(price));
        hub.SetDiamond(-price);
    } else {
        SetSpinCounter(spinCounter() - 1);
    }
    Tracking::Instance().ClickItemEvent("Branch number", std::to_string(hub.BranchCount()));
    SetTotalSpin(totalSpin() + 1);
    InitializeSpinbuttontext();
    PlaySound("SpinWheel");
    spinWheel->StartSpin([this](int index) { PayResult(index); });
}

void SpinWheelScreenController::PayResult(int index) {
    if (totalSpin() == kSpinMasterSpins) {
        if (unlockBadge) {
            unlockBadge(Badge::SpinMaster);
        }
        SetShown(Info, false);
    }
    if (index % 2 == 1) {
        std::size_t position = static_cast<std::size_t>(index / 2);
        if (position >= rewardVal.size()) {
            Log::Get().error("The wheel stopped on fruit slot {0}, which has no amount; it pays nothing", index);
            return;
        }
        PayFruit(rewardVal[position]);
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= spinWheel->prize.size()) {
        Log::Get().error("The wheel stopped on slot {0}, which it does not have", index);
        return;
    }
    const Prize& prize = spinWheel->prize[static_cast<std::size_t>(index)];
    switch (prize.prizeType) {
        case PrizeType::BOOST:
            PayBoost(static_cast<int>(prize.prizeValue));
            break;
        case PrizeType::FRUIT:
            Announce(GameUtilities::Currencies::Convert(prize.prizeValue) + " Fruit", BigPrizePopup::kFruitPicture,
                     false);
            PayFruit(prize.prizeValue);
            break;
        case PrizeType::HONEYCRYSTAL: {
            int crystals = static_cast<int>(prize.prizeValue);
            Announce(std::to_string(crystals) + " Honey Crystals", BigPrizePopup::kCrystalPicture, false);
            GameManager::Instance().SetDiamond(crystals);
            break;
        }
        case PrizeType::TREECOIN:
            Announce(kTreeCoinMessage, BigPrizePopup::kTreeCoinPicture, false);
            if (updateTree) {
                updateTree(static_cast<float>(prize.prizeValue) / kTreeCoinsPerTree);
            } else {
                Log::Get().warn("No tree counter takes the wheel's {0} tree coins", prize.prizeValue);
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
    if (bigPrizePopup == nullptr) {
        return;
    }
    bigPrizePopup->SetRewardText(message);
    bigPrizePopup->Show(picture, hasInventory);
}

void SpinWheelScreenController::ScreenDisable() {
    if (spinWheel != nullptr && spinWheel->spinning) {
        Warn(kSpinRunning);
        return;
    }
    if (slidingPanel == nullptr) {
        SetShown(spinScreen, false);
        return;
    }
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
    int price = static_cast<int>(std::trunc(kPriceStep * static_cast<float>(totalSpin() + 1)));
    return price == 0 ? 1 : price;
}

bool SpinWheelScreenController::IsOpen() const {
    return spinScreen != nullptr && spinScreen->activeSelf() && !closing;
}

void SpinWheelScreenController::RequiredFields(Wiring& wiring) const {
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
