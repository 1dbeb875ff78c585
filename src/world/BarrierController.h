#pragma once

#include <functional>
#include <string>

#include "economy/Configuration.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Vec2.h"

class Animator;
class ButtonEnableDisable;
class Clock;
class Image;
class Node;
class Text;
struct BarrierData;

// The barrier above the top branch. Most of the time a sleeping sloth guards the next branch and
// is woken with fruit or honey crystals; every barrierStep branches clouds stand there instead,
// which clear in real time once paid for, faster with "Get It Free" or at once for crystals.
// Its lasting state is the world's BarrierData, read through the hub each time.
class BarrierController : public Controller {
public:
    static constexpr const char* kNotEnoughFruits = "Not Enough Fruits";
    static constexpr const char* kNotEnoughCrystals = "Not Enough Honey Crystals";
    // The badges this barrier earns.
    static constexpr Badge kSlothBadge = Badge::SlothMotivator;
    static constexpr Badge kCloudBadge = Badge::CloudScatter;
    // The wake that makes this many branches earns kSlothBadge.
    static constexpr int kSlothBadgeBranches = 3;
    // The waking sequence: the yawn, then the sloth leaving; the branch comes at its end.
    static constexpr double kWakeUpSeconds = 3.0;
    static constexpr double kDisappearSeconds = 1.83;
    // How far a sloth button's texts sink while it shows its pressed picture.
    static constexpr float kPressedDrop = 5.0f;

    // The sloth panel.
    struct General {
        Node* barrierEnabled = nullptr;
        // The cloud panel.
        Node* barrierDisable = nullptr;
        Node* rain = nullptr;
        // Normal and pressed picture of the two sloth buttons.
        std::string buttonEnableSprite;
        std::string buttonEnablePressSprite;
    };
    // The sloth panel's two buttons: fruit, and crystals while the tree earns while idle.
    struct Enable {
        Image* unlockCashButton = nullptr;
        ButtonEnableDisable* unlockCashLook = nullptr;
        Text* kitchenPriceCashText = nullptr;
        Text* kitchenTitleText = nullptr;
        Image* unlockButtonDiamond = nullptr;
        Text* kitchenPriceDiamondText = nullptr;
        Text* dimondTitleText = nullptr;
    };
    // The cloud panel before the clearing starts.
    struct Locked {
        Node* lockedContent = nullptr;
        Text* barrierPriceText = nullptr;
        Text* processTimeText = nullptr;
        ButtonEnableDisable* unlockButtonImage = nullptr;
    };
    // The cloud panel while the clearing runs.
    struct Process {
        Node* processContent = nullptr;
        Text* remainingText = nullptr;
        Text* diamondText = nullptr;
        Text* reduceTimeText = nullptr;
        Image* processFillBar = nullptr;
    };

    // The one-second countdown task is running.
    bool processRunning = false;
    TaskHandle processing;
    // One tick of the countdown, made once at start.
    TaskWait waiting;
    // False while the waking sequence plays: the sloth buttons ignore presses meanwhile.
    bool allowTOClick = true;

    // Wired by the scene builder.
    const Configuration* config = nullptr;
    // The clock the world's time stamp was written by.
    const Clock* clock = nullptr;
    Animator* sloth = nullptr;
    Node* tutorial_1 = nullptr;
    Node* unlocked = nullptr;
    Node* GetItFreeButton = nullptr;
    General general;
    Enable enable;
    Locked locked;
    Process process;
    // Hands a badge this barrier earns to the badge service; optional.
    std::function<void(Badge)> unlockBadge;

    // Takes up the world's barrier at the hub's start, once the stations are built.
    void Initialize();
    // Shows the face of the barrier that the branch count and the saved state call for.
    void Refresh();
    void OnCashChange(double cash);
    void OnIdleCashChange(double idleCash);
    // On the return from the background: the time away comes off a running clearing.
    void OnApplicationPause(bool paused) override;

    // The sloth panel's fruit button.
    void UnlockKitchenWithCoin();
    // The sloth panel's crystal button; asks before it spends.
    void UnlockKitchenWithDiamond();
    // The start button of the clouds.
    void StartProcess();
    // "Get It Free": takes reduceProcessTime off the clearing.
    void ReduceBarrierPorcess();
    // The clearing's crystal button; asks before it spends.
    void UnlockBarrierWithDiamond();
    // The tap on the cleared barrier: the sloth stands before the next branch.
    void UnlockBarrierFinal();

    // The world's barrier record, reached through the hub each time; valid once the hub has started.
    BarrierData& barrierData();
    bool isInitialized() const { return initialized; }
    // The sloth panel or the cloud panel is what Refresh shows now.
    bool IsSlothShown() const;
    bool IsCloudShown() const;
    // Fruit that wakes the sloth for the next branch.
    double BranchPrice() const;
    // Crystals that wake it instead, at the world's idle income.
    int CrystalBranchPrice(double idleCash) const;
    // Fruit that starts the clearing.
    double ClearingPrice() const;
    // Crystals that end the clearing now.
    int SkipPrice() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    int BranchCount() const;
    // The tuning of the cloud barrier the branch count stands at; a blank entry, logged, when the
    // table has none for it.
    const Configuration::Barrier& EntryFor(int branchCount) const;
    void ShowSlothPanel();
    void ShowCloudPanel();
    void ShowProcess(int remaining, int total);
    void SetCashButtonLook(bool affordable);
    void SetStartButtonLook(bool affordable);
    // Pays for the wake at once and marks it paid in the save; the branch comes when the sloth has left.
    void WakeSloth(double floorPrice);
    void WakeSlothWithDiamond(int price, int branchCount);
    // The wake, paid by `pay` at once: the button shows pressed and its texts sink until the sloth
    // has gone and the branch arrives.
    void StartWake(Image* button, Text* price, Text* title, const std::function<void()>& pay);
    // Adds the branch a paid wake was for and clears the mark, in the same frame.
    void DeliverPaidBranch();
    void OfflineTimeCalculate();
    void ProcessDone();
    void StopProcessing();
    void SkipWithDiamond(int price);
    void UnlockBadge(Badge badge);
    Task WakeUpSloth(std::function<void()> callback);
    Task Processing();

    bool initialized = false;
};
