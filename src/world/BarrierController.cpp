/*
 * Runs the barrier as a small state machine over the branch count and the saved barrier record.
 * Refresh picks the sloth panel, the cloud panel or neither; a paid wake plays its sequence and
 * then adds a branch, while clouds go from Locked through Process to Unlocked and, on the player's
 * tap, back to Locked with the sloth in front. The countdown task, the time away, the free
 * reduction and the crystal skip share unlockRemaining, and the clearing ends through ProcessDone.
 * Initialize must succeed first, since the panels stay undrawn and the buttons dead until then.
 */
#include "world/BarrierController.h"

#include <algorithm>
#include <cmath>

#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "economy/NumberText.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/BoostManager.h"
#include "rewards/ButtonEnableDisable.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

// Processing takes 1 off unlockRemaining per tick, so another value here would change the pace of
// the clearing.
constexpr double kTickSeconds = 1.0;
// The tutorial step that the first wake paid with fruit completes.
constexpr int kGuidedStep = 1;

void PlaySound(const std::string& clip) {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play(clip);
    }
}

void OpenBoostPopup() {
    if (BoostManager* boosts = BoostManager::TryInstance()) {
        boosts->ShowPopup(true);
    }
}

void Warn(const char* text) {
    if (Notification* notification = Notification::TryInstance()) {
        notification->Warning(text);
    }
}

void WarnNoCrystals() {
    Warn(BarrierController::kNotEnoughCrystals);
    PlaySound("Notification");
}

// Moves a text and returns where it stood.
Vec2 Sink(Text* text, float by) {
    // A missing text yields a zero position, which Restore ignores because it skips the same null
    // text.
    if (text == nullptr) {
        return {};
    }
    Node* node = text->node();
    Vec2 was = node->localPosition();
    node->SetLocalPosition({was.x, was.y - by});
    return was;
}

void Restore(Text* text, Vec2 position) {
    if (text != nullptr) {
        text->node()->SetLocalPosition(position);
    }
}

// What is left of a clearing as a share of its full length, in single precision.
float Fraction(int remaining, int total) {
    // A total of zero, as a blank tuning entry gives, counts as nothing left instead of dividing
    // by zero.
    return total > 0 ? static_cast<float>(remaining) / static_cast<float>(total) : 0.0f;
}

int Crystals(float fraction, int diamondToUnlock) {
    // Rounded up, so a started crystal is charged whole: with 900 of 3600 seconds left and 10
    // crystals for the full length, 0.25 * 10 = 2.5 becomes 3. With no time left the price is 0.
    return static_cast<int>(std::ceil(fraction * static_cast<float>(diamondToUnlock)));
}

}  // namespace

BarrierData& BarrierController::barrierData() { return GameManager::Instance().World().barrier; }

int BarrierController::BranchCount() const { return GameManager::Instance().BranchCount(); }

const Configuration::Barrier& BarrierController::EntryFor(int branchCount) const {
    static const Configuration::Barrier kNone;
    // Whole steps map to table entries from 0: with a step of 5, 5 branches give entry 0 and 10
    // give entry 1, while 4 give -1 and so the blank entry. A step of zero also gives -1, which
    // avoids the division.
    int index = config != nullptr && config->kitchen.barrierStep > 0 ? branchCount / config->kitchen.barrierStep - 1 : -1;
    if (config == nullptr || index < 0 || static_cast<std::size_t>(index) >= config->barrier.size()) {
        Log::Get().error("No cloud barrier is tuned for {0} branches; the clouds there take no time and no crystals",
                         branchCount);
        // The blank entry is static, so the returned reference stays valid after the call.
        return kNone;
    }
    return config->barrier[static_cast<std::size_t>(index)];
}

double BarrierController::BranchPrice() const { return GameProcess::Instance().GetFloorPrice(BranchCount()); }

int BarrierController::CrystalBranchPrice(double idleCash) const {
    return GameProcess::Instance().GetFloorPrice(BranchCount(), idleCash);
}

// A fraction of the next branch's price: with a factor of 4, a branch of 1000 fruit has its clouds
// cleared for 250. It reads config unchecked, which holds once Initialize has accepted the wiring.
double BarrierController::ClearingPrice() const {
    return BranchPrice() / static_cast<double>(config->kitchen.unlockBarrierFactor);
}

// Worked out from the time left at this moment, so the price falls as the clearing runs.
int BarrierController::SkipPrice() const {
    const Configuration::Barrier& entry = EntryFor(BranchCount());
    const BarrierData& data = GameManager::Instance().World().barrier;
    return Crystals(Fraction(data.unlockRemaining, entry.unlockDuration), entry.diamondToUnlock);
}

void BarrierController::Initialize() {
    if (initialized) {
        return;
    }
    GameManager& hub = GameManager::Instance();
    // Failing here leaves initialized false, so a later call can still start the barrier.
    if (!hub.HasWorld() || config == nullptr) {
        Log::Get().error("The barrier cannot start: the hub has no world or the barrier no tuning");
        return;
    }
    // Set before Refresh below, which does nothing while this is false.
    initialized = true;
    waiting = Wait(kTickSeconds);
    hub.onCashChange.Subscribe(*this, [this](double cash) { OnCashChange(cash); });
    hub.onIdleCashChange.Subscribe(*this, [this](double idleCash) { OnIdleCashChange(idleCash); });
    // The time away comes off before Refresh, because Refresh may start the countdown, and that
    // shows the remaining time at once.
    OfflineTimeCalculate();
    Refresh();
    SetShown(tutorial_1, !GameManager::IsDoneTutorial(kGuidedStep));
    if (barrierData().wakePaid) {
        // The game stopped while the sloth was leaving: the branch was paid for at the press.
        DeliverPaidBranch();
    }
}

void BarrierController::OnApplicationPause(bool paused) {
    if (paused || !initialized) {
        return;
    }
    // A countdown already running needs no restart: it reads unlockRemaining afresh at each tick.
    // If the time away used it all up, the next tick ends the clearing.
    OfflineTimeCalculate();
    if (barrierData().state == BarrierState::Process && IsCloudShown()) {
        ShowProcess(barrierData().unlockRemaining, EntryFor(BranchCount()).unlockDuration);
    }
}

bool BarrierController::IsSlothShown() const {
    if (!initialized) {
        return false;
    }
    const BarrierData& data = GameManager::Instance().World().barrier;
    int count = BranchCount();
    // The Unlocked test keeps the cleared barrier in place until it is tapped. With a step of 5
    // and 5 branches, ProcessDone moves nextBarrierFloor from 5 to 10; the counts then differ, and
    // without this test the sloth would appear before the tap.
    return count < config->kitchen.maxFloor && count != data.nextBarrierFloor && data.state != BarrierState::Unlocked;
}

// The counterpart of the sloth below the top branch; at maxFloor neither is shown, as nothing is
// left to unlock.
bool BarrierController::IsCloudShown() const {
    return initialized && BranchCount() < config->kitchen.maxFloor && !IsSlothShown();
}

void BarrierController::Refresh() {
    if (!initialized) {
        return;
    }
    bool slothShown = IsSlothShown();
    bool cloudShown = IsCloudShown();
    SetShown(general.barrierEnabled, slothShown);
    SetShown(general.barrierDisable, cloudShown);
    SetShown(general.rain, cloudShown);
    if (cloudShown) {
        SetShown(GetItFreeButton, true);
    }
    if (slothShown) {
        ShowSlothPanel();
    } else if (cloudShown) {
        ShowCloudPanel();
    }
}

void BarrierController::ShowSlothPanel() {
    double price = BranchPrice();
    GameUtilities::String::ToText(enable.kitchenPriceCashText, GameUtilities::Currencies::Convert(price));
    GameManager& hub = GameManager::Instance();
    SetCashButtonLook(price <= hub.database->cash);
    // Reuses the income handler to price the crystal button, or to hide it when the tree earns
    // nothing while idle.
    OnIdleCashChange(hub.World().idleCash);
}

// Shows the one content that matches the saved state. In the Process state it also sets the
// countdown going, which covers both a clearing just paid for and one found in the save at the
// start.
void BarrierController::ShowCloudPanel() {
    BarrierData& data = barrierData();
    const Configuration::Barrier& entry = EntryFor(BranchCount());
    SetShown(locked.lockedContent, data.state == BarrierState::Locked);
    SetShown(process.processContent, data.state == BarrierState::Process);
    SetShown(unlocked, data.state == BarrierState::Unlocked);
    switch (data.state) {
        case BarrierState::Locked: {
            double price = ClearingPrice();
            GameUtilities::String::ToText(locked.barrierPriceText, GameUtilities::Currencies::Convert(price));
            GameUtilities::String::ToText(locked.processTimeText,
                                          GameUtilities::DateTime::Convert(entry.unlockDuration));
            SetStartButtonLook(price <= GameManager::Instance().database->cash);
            break;
        }
        case BarrierState::Process:
            GameUtilities::String::ToText(process.reduceTimeText,
                                          "-" + GameUtilities::DateTime::Convert(entry.reduceProcessTime));
            // Refresh may come again during a clearing; a second task would take two seconds off
            // for each one that passes.
            if (!processRunning) {
                processing = StartTask(Processing());
            }
            break;
        case BarrierState::Unlocked:
            break;
    }
}

void BarrierController::ShowProcess(int remaining, int total) {
    // One share drives both the bar and the crystal price, so the bar starts full at 1 and empties
    // towards 0.
    float fraction = Fraction(remaining, total);
    GameUtilities::String::ToText(process.remainingText, GameUtilities::DateTime::Convert(remaining));
    GameUtilities::String::ToText(process.diamondText,
                                  std::to_string(Crystals(fraction, EntryFor(BranchCount()).diamondToUnlock)));
    if (process.processFillBar != nullptr) {
        process.processFillBar->fillAmount = fraction;
    }
}

void BarrierController::SetCashButtonLook(bool affordable) {
    if (enable.unlockCashLook == nullptr) {
        return;
    }
    if (affordable) {
        enable.unlockCashLook->EnableButton();
    } else {
        enable.unlockCashLook->DisableButton();
    }
}

void BarrierController::SetStartButtonLook(bool affordable) {
    if (locked.unlockButtonImage == nullptr) {
        return;
    }
    if (affordable) {
        locked.unlockButtonImage->EnableButton();
    } else {
        locked.unlockButtonImage->DisableButton();
    }
}

// Repaints just the button that fruit can press at the moment: the sloth's, or the start button of
// clouds still Locked. A running or finished clearing has no fruit price to compare.
void BarrierController::OnCashChange(double cash) {
    if (IsSlothShown()) {
        // While the sloth leaves, its button keeps the pressed picture.
        if (allowTOClick) {
            SetCashButtonLook(cash >= BranchPrice());
        }
    } else if (IsCloudShown() && barrierData().state == BarrierState::Locked) {
        SetStartButtonLook(cash >= ClearingPrice());
    }
}

void BarrierController::OnIdleCashChange(double idleCash) {
    if (!IsSlothShown() || enable.unlockButtonDiamond == nullptr) {
        return;
    }
    SetShown(enable.unlockButtonDiamond->node(), idleCash > 0.0);
    // With no idle income the button is hidden, and no crystal price is worked out.
    if (idleCash > 0.0) {
        GameUtilities::String::ToText(enable.kitchenPriceDiamondText, std::to_string(CrystalBranchPrice(idleCash)));
    }
}

void BarrierController::UnlockKitchenWithCoin() {
    if (!allowTOClick || !IsSlothShown()) {
        return;
    }
    double price = BranchPrice();
    // Having exactly the price is enough, in line with the look the button is given.
    if (GameManager::Instance().database->cash < price) {
        Warn(kNotEnoughFruits);
        OpenBoostPopup();
        return;
    }
    Tracking::Instance().CurrencySpendEvent("wake_sloth", "fruit", NumberText(price));
    WakeSloth(price);
}

void BarrierController::WakeSloth(double floorPrice) {
    // SetCash takes a change, not a new balance, so the price goes in negative.
    StartWake(enable.unlockCashButton, enable.kitchenPriceCashText, enable.kitchenTitleText,
              [floorPrice] { GameManager::Instance().SetCash(-floorPrice); });
    // Only a wake paid with fruit ends the guided step; the crystal path leaves it open.
    if (!GameManager::IsDoneTutorial(kGuidedStep)) {
        GameManager::TutorialDone(kGuidedStep);
        SetShown(tutorial_1, false);
        Tracking::Instance().Tutorial_Done("Step1");
    }
}

void BarrierController::UnlockKitchenWithDiamond() {
    if (!allowTOClick || !IsSlothShown()) {
        return;
    }
    GameManager& hub = GameManager::Instance();
    int price = CrystalBranchPrice(hub.World().idleCash);
    if (hub.GetDiamond() < price) {
        WarnNoCrystals();
        return;
    }
    // The price and the branch count go with the question, so that a late answer can be matched to
    // the branch it was asked for.
    int branchCount = BranchCount();
    Notification::Instance().Confirm([this, price, branchCount] { WakeSlothWithDiamond(price, branchCount); },
                                     "Do You Want To Unlock Branch For " + std::to_string(price) + " Honey Crystals?");
}

void BarrierController::WakeSlothWithDiamond(int price, int branchCount) {
    // The answer comes later than the question: the sloth may have gone or the crystals been spent.
    if (!allowTOClick || !IsSlothShown() || BranchCount() != branchCount) {
        return;
    }
    if (GameManager::Instance().GetDiamond() < price) {
        WarnNoCrystals();
        return;
    }
    Tracking::Instance().CurrencySpendEvent("wake_sloth", "crystal", std::to_string(price));
    StartWake(enable.unlockButtonDiamond, enable.kitchenPriceDiamondText, enable.dimondTitleText,
              [price] { GameManager::Instance().SetDiamond(-price); });
}

void BarrierController::StartWake(Image* button, Text* price, Text* title, const std::function<void()>& pay) {
    if (button != nullptr) {
        button->sprite = general.buttonEnablePressSprite;
    }
    Vec2 pricepos = Sink(price, kPressedDrop);
    Vec2 titlepos = Sink(title, kPressedDrop);
    // Taken now rather than when the sloth has left: whatever is bought meanwhile finds the money
    // gone. The mark, set in the same frame, brings the branch at the next start if the game stops
    // before the sloth has gone.
    allowTOClick = false;
    barrierData().wakePaid = true;
    // allowTOClick is already false here: if paying raises a cash change, OnCashChange then leaves
    // the pressed picture alone.
    pay();
    // Captures the old positions by value, because it runs seconds after this method has returned.
    auto done = [this, button, price, title, pricepos, titlepos] {
        if (button != nullptr) {
            button->sprite = general.buttonEnableSprite;
        }
        Restore(price, pricepos);
        Restore(title, titlepos);
        DeliverPaidBranch();
    };
    StartTask(WakeUpSloth(done));
}

// Called at the end of the waking sequence and by Initialize; the mark decides whether a branch is
// still owed, so a call without it adds nothing.
void BarrierController::DeliverPaidBranch() {
    BarrierData& data = barrierData();
    if (!data.wakePaid) {
        return;
    }
    // Cleared before the branch is added, so that one payment cannot bring two.
    data.wakePaid = false;
    if (BranchCount() >= config->kitchen.maxFloor) {
        Log::Get().error("A paid wake found the tree at its top of {0} branches; no branch was added",
                         config->kitchen.maxFloor);
        return;
    }
    GameManager::Instance().UnlockKitchen();
}

// The branch arrives 3.0 + 1.83 = 4.83 seconds after the start. The callback is taken by value so
// that the coroutine owns its copy; a reference to the caller's function would dangle after the
// first wait.
Task BarrierController::WakeUpSloth(std::function<void()> callback) {
    allowTOClick = false;
    PlaySound("Yawning");
    if (sloth != nullptr) {
        sloth->Play("wake_up", false);
    }
    co_await Wait(kWakeUpSeconds);
    if (sloth != nullptr) {
        sloth->Play("disappear", false);
    }
    co_await Wait(kDisappearSeconds);
    if (sloth != nullptr) {
        sloth->Play("idle", true);
    }
    allowTOClick = true;
    callback();
    co_await NextFrame();
    // Read after the callback, so the count includes the new branch: going from 2 to 3 earns the
    // badge, and later wakes do not ask again.
    if (BranchCount() == kSlothBadgeBranches) {
        UnlockBadge(kSlothBadge);
    }
}

void BarrierController::StartProcess() {
    if (!IsCloudShown() || barrierData().state != BarrierState::Locked) {
        return;
    }
    double price = ClearingPrice();
    GameManager& hub = GameManager::Instance();
    if (price > hub.database->cash) {
        Warn(kNotEnoughFruits);
        OpenBoostPopup();
        return;
    }
    Tracking::Instance().CurrencySpendEvent("clear_clouds", "fruits", NumberText(price));
    hub.SetCash(-price);
    BarrierData& data = barrierData();
    // Set before the state and Refresh: the countdown that Refresh starts reads it, and a leftover
    // 0 would end the clearing at once.
    data.unlockRemaining = EntryFor(BranchCount()).unlockDuration;
    data.state = BarrierState::Process;
    Refresh();
}

// Shows the time left, stores one second less and waits. From 3 it shows 3, 2 and 1 with a wait
// after each, then finds 0 and finishes. Each pass reads the record again, so reductions and time
// away take effect without restarting the task.
Task BarrierController::Processing() {
    processRunning = true;
    int total = EntryFor(BranchCount()).unlockDuration;
    while (true) {
        int remaining = barrierData().unlockRemaining;
        if (remaining <= 0) {
            // The task ends by returning, so it needs no StopProcessing, and ProcessDone clears
            // the running flag.
            ProcessDone();
            co_return;
        }
        ShowProcess(remaining, total);
        barrierData().unlockRemaining = remaining - 1;
        co_await waiting;
    }
}

void BarrierController::ReduceBarrierPorcess() {
    if (!IsCloudShown() || barrierData().state != BarrierState::Process) {
        return;
    }
    const Configuration::Barrier& entry = EntryFor(BranchCount());
    BarrierData& data = barrierData();
    // Held at zero: taking 60 seconds off with 40 left ends the clearing and leaves no negative
    // time.
    data.unlockRemaining = std::max(0, data.unlockRemaining - entry.reduceProcessTime);
    ShowProcess(data.unlockRemaining, entry.unlockDuration);
    if (data.unlockRemaining == 0) {
        // The task has to stop before ProcessDone. Left alive, it would find no time remaining at
        // its next tick and call ProcessDone again, moving nextBarrierFloor on by a second step.
        StopProcessing();
        ProcessDone();
    }
    Tracking::Instance().Ads_Impress("reward", "ReduceBarrierProcess");
}

void BarrierController::UnlockBarrierWithDiamond() {
    if (!IsCloudShown() || barrierData().state != BarrierState::Process) {
        return;
    }
    int price = SkipPrice();
    if (GameManager::Instance().GetDiamond() < price) {
        WarnNoCrystals();
        return;
    }
    Notification::Instance().Confirm([this, price] { SkipWithDiamond(price); },
                                     "Do You Want To Remove Barrier For " + std::to_string(price) + " Honey Crystals?");
}

void BarrierController::SkipWithDiamond(int price) {
    // The clearing ran on while the question was open: it may have ended, or the crystals been spent.
    if (!IsCloudShown() || barrierData().state != BarrierState::Process) {
        return;
    }
    GameManager& hub = GameManager::Instance();
    if (hub.GetDiamond() < price) {
        WarnNoCrystals();
        return;
    }
    // Charges the price that was confirmed, even if the clearing has run on and the present price
    // is lower.
    hub.SetDiamond(-price);
    Tracking::Instance().CurrencySpendEvent("clear_clouds", "crystal", std::to_string(price));
    // Stopped first for the same reason as after a reduction. The leftover unlockRemaining does no
    // harm, since StartProcess sets it anew for the next clouds.
    StopProcessing();
    ProcessDone();
}

void BarrierController::StopProcessing() {
    processing.Stop();
    // A stopped task cannot clear its own flag; if it stayed true, ShowCloudPanel would not start
    // the countdown of the next clouds.
    processRunning = false;
}

void BarrierController::ProcessDone() {
    BarrierData& data = barrierData();
    // Moved on here rather than at the tap, so the save already names the next cloud barrier; with
    // a step of 5, 5 becomes 10. It must happen once per clearing.
    data.nextBarrierFloor += config->kitchen.barrierStep;
    data.state = BarrierState::Unlocked;
    processRunning = false;
    Refresh();
}

void BarrierController::UnlockBarrierFinal() {
    BarrierData& data = barrierData();
    if (!IsCloudShown() || data.state != BarrierState::Unlocked) {
        return;
    }
    // Locked does not bring the clouds back: nextBarrierFloor is already ahead of the branch
    // count, so Refresh shows the sloth. The state then waits for the next cloud barrier.
    data.state = BarrierState::Locked;
    // Hidden by hand, because the Refresh below shows the sloth and so skips ShowCloudPanel, which
    // otherwise switches this node.
    SetShown(unlocked, false);
    Refresh();
    Tracking::Instance().ClickItemEvent("ClearCloudSuccessButton", "ClearClouds");
    UnlockBadge(kCloudBadge);
}

// Takes the time since the world's time stamp off a running clearing; in the other states no time
// is counting down.
void BarrierController::OfflineTimeCalculate() {
    BarrierData& data = barrierData();
    if (data.state != BarrierState::Process || clock == nullptr) {
        return;
    }
    // A time stamp in the future means the device clock was set back: no time away, rather than
    // a clearing that grows longer.
    int away = std::max(0, GameUtilities::DateTime::Offline(GameManager::Instance().World().dateTime, *clock));
    // With 600 seconds left, 900 away give 0. The clearing is not ended here; the countdown does
    // that when it next reads the record.
    data.unlockRemaining = std::max(0, data.unlockRemaining - away);
}

void BarrierController::UnlockBadge(Badge badge) {
    if (unlockBadge) {
        unlockBadge(badge);
    }
}

// unlockBadge is not listed, since the barrier works without it. The two button pictures are
// strings, so they are checked for being filled in rather than for null.
void BarrierController::RequiredFields(Wiring& wiring) const {
    wiring.Need("config", config)
        .Need("clock", clock)
        .Need("sloth", sloth)
        .Need("tutorial_1", tutorial_1)
        .Need("unlocked", unlocked)
        .Need("GetItFreeButton", GetItFreeButton)
        .Need("general.barrierEnabled", general.barrierEnabled)
        .Need("general.barrierDisable", general.barrierDisable)
        .Need("general.rain", general.rain)
        .Need("general.buttonEnableSprite", !general.buttonEnableSprite.empty())
        .Need("general.buttonEnablePressSprite", !general.buttonEnablePressSprite.empty())
        .Need("enable.unlockCashButton", enable.unlockCashButton)
        .Need("enable.unlockCashLook", enable.unlockCashLook)
        .Need("enable.kitchenPriceCashText", enable.kitchenPriceCashText)
        .Need("enable.kitchenTitleText", enable.kitchenTitleText)
        .Need("enable.unlockButtonDiamond", enable.unlockButtonDiamond)
        .Need("enable.kitchenPriceDiamondText", enable.kitchenPriceDiamondText)
        .Need("enable.dimondTitleText", enable.dimondTitleText)
        .Need("locked.lockedContent", locked.lockedContent)
        .Need("locked.barrierPriceText", locked.barrierPriceText)
        .Need("locked.processTimeText", locked.processTimeText)
        .Need("locked.unlockButtonImage", locked.unlockButtonImage)
        .Need("process.processContent", process.processContent)
        .Need("process.remainingText", process.remainingText)
        .Need("process.diamondText", process.diamondText)
        .Need("process.reduceTimeText", process.reduceTimeText)
        .Need("process.processFillBar", process.processFillBar);
}
