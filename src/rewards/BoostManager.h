#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vec2.h"

class Clock;
class Image;
class Node;
class Text;
struct Boost;
struct BoostData;
struct Configuration;

// The income boosts of the world being played: what multiplies every sale at the silo. Boosts of
// one multiplier merge into one entry whose time adds up; different multipliers run side by side
// and add; a permanent factor applies on top. It ticks them down while the game runs, takes the
// time away off them, and shows them on the main screen and in the boost popup.
class BoostManager : public Singleton<BoostManager> {
public:
    // The permanent factor's row; it assumes onlineBoostEffective is 2.
    static constexpr const char* kUnlimitedName = "Unlimited 2X Boost";
    // The main-screen label while no boost runs.
    static constexpr const char* kNoBoostText = "Boost +";
    static constexpr const char* kFreeBoostWarning = "Enjoy 2X Boost For 30 Minutes";
    // The free boost: a x2 for half a boost unit.
    static constexpr float kFreeBoostHours = 0.5f;
    static constexpr int kFreeBoostEffective = 2;

    // The icon of the boosts of one multiplier.
    struct SpriteBoost {
        std::string sprite;
        int effective = 0;
    };

    // The one-second countdown task is running.
    bool boosting = false;
    // The main-screen countdown: the shortest time left among the boosts; 0 with none.
    int totalRemaining = 0;
    // The current income multiplier; 1 without boosts.
    int totalEffective = 1;

    // Wired by the scene builder.
    const Configuration* configuration = nullptr;
    const Clock* clock = nullptr;
    // The popup's boost list: row 0 the permanent factor, rows 1... the timed boosts in list
    // order. Each row has the children "Icon" (image), "BoostName" and "Timer" (texts).
    std::vector<Image*> boostItem;
    // Icon per multiplier; entry 0 is the permanent factor's.
    std::vector<SpriteBoost> spriteBoost;
    // "x" + totalEffective; its parent is shown only while totalEffective > 1.
    Text* mainScreenEffective = nullptr;
    // The badge at the silo: its first child is a text like mainScreenEffective.
    Node* PotEffective = nullptr;
    // The main-screen countdown, or kNoBoostText with the tree beside it.
    Text* mainScreenRemaining = nullptr;
    Node* tree = nullptr;
    // Where mainScreenRemaining stands beside the tree, and alone while a countdown shows.
    Vec2 remainingBesideTree;
    Vec2 remainingAlone;
    Node* targetPopup = nullptr;
    Node* enablePanel = nullptr;
    // Optional.
    Node* disablePanel = nullptr;
    Node* GetItFreeButton = nullptr;
    // Hidden whenever the popup is prepared.
    std::vector<Node*> GetItFreeDisable;
    // Run at the end of Initialize: the referral work claims the credits friends earned this
    // player and grants the welcome boost of a referred installation here.
    std::function<void()> claimReferralRewards;
    // Raised when the list shows a different number of rows, so that its view can close up.
    Event<> onListChange;

    void Awake() override;
    void Start() override;
    // On the return from the background: the time away comes off the boosts.
    void OnApplicationPause(bool paused) override;

    // Takes up the world's boosts at the hub's start: subtracts the absence, computes the total.
    void Initialize();
    // Grants a boost of that multiplier for a number of boost units (configuration.boost.boostIncomeDuration each).
    void AddBoost(float hours, int effectiveness);
    // Adds the boost's time to the first entry of its multiplier, or appends it; then recomputes.
    void AddBoostItem(const Boost& boost);
    // Recomputes totalEffective and totalRemaining and the views; starts the countdown.
    void TotalEffectiveCompute();
    // Subtracts the seconds since the world was last saved from every boost.
    void OfflineTimeCalculate();
    // Opens (true) or closes (false) the boost popup.
    void ShowPopup(bool value);
    // Prepares the popup's buttons.
    void InitializeScreen();
    // The popup's free boost.
    void GetFreeBoost();

    // The current world's boost record, reached through the hub each time; valid once the hub has started.
    BoostData& boostData();
    bool isInitialized() const { return initialized; }

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // One row of the list showing a timed boost.
    void ShowBoostRow(Image& row, const Boost& boost);
    void ShowTimedRows();
    // The main-screen label: the countdown, or "Boost +" beside the tree.
    void ShowRemaining();
    void RemoveEnded();
    Task Countdown();
    void Tick();

    bool initialized = false;
    // Rows of boostItem shown by the last update; -1 before the first.
    int listedRows = -1;
    bool isKept = false;
};
