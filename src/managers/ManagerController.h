#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "managers/BoostController.h"
#include "platform/engine/Controller.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/TaskWaits.h"

class Animator;
class Button;
class Clock;
class Image;
class Node;
class Text;
struct ManagerProfile;

// A station's manager slot: the fairy sitting in it, its skill (Ready, Boosting, Cooldown) with the
// two countdowns, and the skill's effect on the station's multipliers. The skill's timers follow
// the wall clock across restarts: each state change stamps the record, and an assignment recomputes
// the state from that stamp.
class ManagerController : public Controller {
public:
    // Animations of a fairy figure: while ready or sleeping, and while its skill runs.
    static constexpr const char* kIdleAnimation = "idle";
    static constexpr const char* kSkillAnimation = "test";
    // The skill button's scale while the fairy cannot fire.
    static constexpr float kRestingScale = 0.8f;

    Text* timeText = nullptr;        // wired by the scene builder
    Image* skillSprite = nullptr;
    Button* activeButton = nullptr;
    Node* emptyManager = nullptr;
    Node* targetManager = nullptr;
    // The fairy figures by rank: Junior, Senior, Expert, Master; each has an Animator.
    std::vector<Node*> AllFairies;
    // The player of the figure selected last; nullptr until one is selected.
    Animator* animator = nullptr;

    // The hub's id of the assigned fairy; set before ManagerAssign, 0 while the slot is empty.
    int profileId = 0;
    bool hasManager = false;
    // The station's multipliers, which the fairy's skill raises; set by the station.
    BoostController* boostController = nullptr;
    // Set by the station: starts its work loop.
    std::function<void()> managerAssign;
    // The running countdowns, kept so that they can be stopped.
    TaskHandle cooldown;
    TaskHandle boosting;

    // The assigned fairy's record in the world being played, read through the hub each time so
    // that it stays right while fairies are hired, moved and sold; nullptr while the slot is empty.
    ManagerProfile* managerProfile() const;

    // Puts the fairy of profileId in the slot, restores its skill from the record's time stamp and
    // lets the station run by itself.
    void ManagerAssign();
    // Empties the slot: the fairy was moved elsewhere or sold; a running skill is forfeited.
    void ManagerUnassign();
    // Fires the skill of a Ready fairy; screenName says where it was fired from, for analytics.
    void ManagerActivate(const std::string& screenName);
    // The player tapped the fairy: analytics only.
    void FairyClick();
    // "ready", "sleep" or "active", as analytics names the skill's state.
    std::string GetCurrentFairyState() const;
    // Shows figure `index` of AllFairies alone and makes its player the animator.
    void SetFairies(int index);
    // Writes the skill's strength into the station's multipliers.
    void ActiveSkill();
    void ActivateSkillEvent(const std::string& screenName);
    // The analytics name of the skill's effect and the multiplier it has written.
    std::pair<std::string, float> GetFairyCurrentSkillParamAndValue() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task BoostCountdown();
    Task CooldownCountdown();
    // One second of a countdown: false once the record is gone or has no time left. The first
    // tick does not count down, so a countdown shows its starting value for a whole second.
    bool Tick(bool first);
    // A second of the countdown's chain that does not end it: false, changing nothing, when it
    // would (the record gone or its last second), so that the countdown resumes and ticks itself.
    bool TickOnTheWay();
    // Seconds until the countdown ends, as the record counts them.
    std::uint64_t SecondsLeft() const;
    // Every second of a countdown but its last is ticked by the engine without resuming the task,
    // so that a frame is due only when the countdown ends.
    Task CountDown();
    void EndBoost();
    void EndCooldown();

    // The looks of the skill button.
    void ShowSkillButton(bool pressable, float scale, const std::string& sprite);
    void ShowTime(const std::string& text);
    void PlayFigure(const char* animation);
    void ClearEffect();
    // Tells the price displays to reprice while an UpgradeCost skill starts or ends.
    void AnnounceUnchangedCash() const;
    void StopCountdowns();

    // The game's clock, through which the skill's time stamps are written and read.
    static const Clock* GameClock();
};
