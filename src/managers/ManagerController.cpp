/*
 * Runs one manager slot: it seats a fairy, fires its skill and counts the skill down through
 * boost, cool-down and back to ready. The fairy's record belongs to the hub and is looked up by
 * id, while this slot holds the views, the two countdown tasks and the effect written into the
 * station's BoostController. ManagerAssign needs profileId set beforehand and rebuilds the state
 * from the record's time stamp. ManagerActivate starts a boost, whose end starts the cool-down,
 * whose end makes the skill ready again. ManagerUnassign stops the countdowns and leaves a stamp
 * from which the next assignment resumes.
 */
#include "managers/ManagerController.h"

#include <algorithm>
#include <array>

#include "economy/ArtName.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "economy/NumberText.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

// Indexed by a fairy's experience value, so the order matters; a value past the end is reported as
// an empty rank.
constexpr std::array<const char*, 4> kRankNames{"Junior", "Senior", "Expert", "Master"};

// The game's clock seen some seconds earlier: stamps a moment that has already passed.
class EarlierClock : public Clock {
public:
    // Keeps a reference, so the wrapped clock must outlive this one; StampAgo builds it just for a
    // single call.
    EarlierClock(const Clock& clock, double seconds) : clock(clock), seconds(seconds) {}
    double UnixTime() const override { return clock.UnixTime() - seconds; }
    // The moment passed in is used as it is; the shift is applied in UnixTime alone.
    int UtcOffsetSeconds(double unixTime) const override { return clock.UtcOffsetSeconds(unixTime); }

private:
    const Clock& clock;
    double seconds;
};

// Zero seconds stamps the present moment. Without a clock the stamp is empty.
std::string StampAgo(const Clock* clock, double seconds) {
    if (clock == nullptr) {
        return {};
    }
    return GameUtilities::DateTime::Now(EarlierClock(*clock, seconds));
}

}  // namespace

// May return nullptr, and callers have to cope: ManagerAssign then takes the elapsed time as 0,
// and StampAgo gives an empty stamp.
const Clock* ManagerController::GameClock() {
    DataManager* data = DataManager::TryInstance();
    const Clock* clock = data ? data->clock : nullptr;
    if (clock == nullptr) {
        Log::Get().error("A manager slot has no game clock; its skill's time stamps are left out");
    }
    return clock;
}

// Looks the record up anew on each call, because a fairy can leave the world while its id is still
// held here. Id 0 stands for an empty slot. Don't keep the pointer across anything that may run
// hub listeners.
ManagerProfile* ManagerController::managerProfile() const {
    if (profileId == 0) {
        return nullptr;
    }
    GameManager* hub = GameManager::TryInstance();
    return hub ? hub->Profile(profileId) : nullptr;
}

// Seats the fairy named by profileId and works out what its skill went through since lastActive.
// An id without a record is reset to 0 and the slot's views stay as they were.
void ManagerController::ManagerAssign() {
    if (managerProfile() == nullptr) {
        Log::Get().error("A manager slot was asked to take a fairy without one");
        profileId = 0;
        return;
    }
    // A countdown left from an earlier fairy would otherwise tick the new fairy's record, since
    // the ticks look it up through profileId.
    StopCountdowns();
    hasManager = true;
    SetShown(emptyManager, false);
    SetShown(targetManager, true);

    ManagerProfile& profile = *managerProfile();
    GameProcess& process = GameProcess::Instance();
    // Must come before PlayFigure, which plays on the animator chosen here.
    SetFairies(static_cast<int>(profile.experience));
    PlayFigure(kIdleAnimation);
    // Drawn as ready first; the end of this method redraws it if the restored state turns out
    // otherwise.
    ShowSkillButton(true, 1.0f, process.GetManagerSkillSprite(profile.skill, true));

    const Clock* clock = GameClock();
    const int elapsed = clock ? GameUtilities::DateTime::Offline(profile.lastActive, *clock) : 0;
    const int duration = process.GetManagerSkillDuration(profile.experience, profile.skill);
    const int coolDown = process.GetManagerSkillCooldown(profile.experience, profile.skill);

    if (profile.state == ManagerState::Cooldown && profile.remainingTime >= 1) {
        // The stored seconds just tell that a cool-down was running; what is left comes from the
        // stamp. With a cool-down of 300 and 120 seconds elapsed, 180 remain.
        profile.remainingTime = coolDown - elapsed;
        if (profile.remainingTime > 0) {
            cooldown = StartTask(CooldownCountdown());
        } else {
            profile.remainingTime = 0;
            profile.state = ManagerState::Ready;
        }
    }
    if (profile.state == ManagerState::Boosting && profile.remainingTime >= 1) {
        // With a duration of 60, 20 elapsed seconds leave 40 and the boost resumes; 100 elapsed
        // seconds give -40, meaning that it ended 40 seconds ago.
        const int left = duration - elapsed;
        profile.remainingTime = left;
        if (left > 0) {
            // Upgrade-cost skills announce the cash here, so the profile reference is not used
            // after this call in this branch.
            ActiveSkill();
            PlayFigure(kSkillAnimation);
            boosting = StartTask(BoostCountdown());
        } else {
            // The boost ended while the fairy was away; the cool-down began when it ended, which is
            // the stamp a later assignment must measure the cool-down from.
            profile.remainingTime = coolDown + left;
            profile.state = ManagerState::Cooldown;
            // Here left is zero or negative. For left = -40 and a cool-down of 300, remainingTime
            // became 260 and the stamp is set 40 seconds back, so a later assignment subtracts
            // from the full 300 and agrees.
            profile.lastActive = StampAgo(clock, -left);
            if (profile.remainingTime > 0) {
                cooldown = StartTask(CooldownCountdown());
            } else {
                profile.remainingTime = 0;
                profile.state = ManagerState::Ready;
            }
        }
    }

    // The repricing of a restored skill runs the hub's listeners; read the record again after it.
    if (ManagerProfile* restored = managerProfile(); restored != nullptr && restored->state != ManagerState::Ready) {
        const bool counting = cooldown.IsRunning() || boosting.IsRunning();
        ShowSkillButton(!counting, kRestingScale, process.DisableManagerSkillSprite(restored->skill));
    }
    // Optional, and called last so that it finds the record, button and countdown settled.
    if (managerAssign) {
        managerAssign();
    }
}

// Empties the slot. A fairy that is cooling down keeps its old stamp, so its rest goes on while
// unassigned; one that is boosting loses the rest of the boost and starts a full cool-down now.
void ManagerController::ManagerUnassign() {
    // Fetched before profileId is cleared below, as the lookup depends on it.
    ManagerProfile* profile = managerProfile();
    hasManager = false;
    ClearEffect();
    SetShown(emptyManager, true);
    SetShown(targetManager, false);
    SetShown(activeButton ? activeButton->node() : nullptr, false);
    StopCountdowns();
    if (profile != nullptr) {
        if (profile->state == ManagerState::Boosting) {
            profile->state = ManagerState::Cooldown;
            profile->lastActive = StampAgo(GameClock(), 0.0);
            profile->remainingTime =
                GameProcess::Instance().GetManagerSkillCooldown(profile->experience, profile->skill);
        }
        // The reduction was cleared above, so listeners that recompute prices now see the full
        // cost.
        if (profile->skill == ManagerSkill::UpgradeCost) {
            AnnounceUnchangedCash();
        }
    }
    ShowTime("");
    profileId = 0;
}

// Does nothing unless the skill is ready, so a press during a boost or cool-down can't restart the
// stamp.
void ManagerController::ManagerActivate(const std::string& screenName) {
    ManagerProfile* profile = managerProfile();
    if (!hasManager || profile == nullptr || profile->state != ManagerState::Ready) {
        return;
    }
    GameProcess& process = GameProcess::Instance();
    ShowSkillButton(false, 1.0f, process.GetManagerSkillSprite(profile->skill, false));
    PlayFigure(kSkillAnimation);

    profile->state = ManagerState::Boosting;
    profile->lastActive = StampAgo(GameClock(), 0.0);
    profile->remainingTime = process.GetManagerSkillDuration(profile->experience, profile->skill);

    // Must precede the report, which reads the raised value back from the BoostController.
    ActiveSkill();
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Boost");
    }
    // The report reads the record as it was fired, before a countdown with nothing to count ends it.
    ActivateSkillEvent(screenName);
    boosting = StartTask(BoostCountdown());
}

void ManagerController::FairyClick() {
    Tracking& tracking = Tracking::Instance();
    if (targetManager != nullptr && targetManager->activeInHierarchy()) {
        tracking.FairyEvent(GetCurrentFairyState());
    } else {
        tracking.FairyEvent("NotAssigned");
    }
}

// A slot without a record counts as ready; FairyClick tells the empty slot apart before asking.
std::string ManagerController::GetCurrentFairyState() const {
    const ManagerProfile* profile = managerProfile();
    const ManagerState state = profile ? profile->state : ManagerState::Ready;
    switch (state) {
        case ManagerState::Ready:
            return "ready";
        case ManagerState::Cooldown:
            return "sleep";
        case ManagerState::Boosting:
            break;
    }
    return "active";
}

// Shows the figure at the given index and hides the others. The animator is cleared first, so an
// index out of range, a null entry or a figure without an Animator leaves PlayFigure with nothing
// to play.
void ManagerController::SetFairies(int index) {
    animator = nullptr;
    for (std::size_t i = 0; i < AllFairies.size(); ++i) {
        Node* figure = AllFairies[i];
        if (figure == nullptr) {
            continue;
        }
        const bool selected = static_cast<int>(i) == index;
        figure->SetActive(selected);
        if (selected) {
            animator = figure->GetComponent<Animator>();
        }
    }
    if (animator == nullptr) {
        Log::Get().error("A manager slot has no fairy figure {0}", index);
    }
}

// Writes the effect over the field instead of multiplying it in, so applying it twice doesn't
// stack. An effect of 2 sets a speed field to 2.0 against the neutral 1.0, while for the upgrade
// cost the number is a percentage.
void ManagerController::ActiveSkill() {
    const ManagerProfile* profile = managerProfile();
    if (profile == nullptr || boostController == nullptr) {
        return;
    }
    const int e = GameProcess::Instance().GetManagerSkillEffective(profile->experience, profile->skill);
    const float strength = static_cast<float>(e);
    switch (profile->skill) {
        case ManagerSkill::UpgradeCost:
            boostController->upgradeCostReduced = e;
            // Comes after the field is set, so that listeners read the new reduction.
            AnnounceUnchangedCash();
            break;
        case ManagerSkill::WalkingSpeed:
            boostController->walkingSpeedBoost = strength;
            break;
        case ManagerSkill::CookingSpeed:
            boostController->cookingSpeedBoost = strength;
            break;
        case ManagerSkill::LoadingSpeed:
            boostController->loadingSpeedBoost = strength;
            break;
        case ManagerSkill::MovementSpeed:
            boostController->movementSpeedBoost = strength;
            break;
        case ManagerSkill::LoadExpansion:
            boostController->loadExpansionBoost = strength;
            break;
    }
}

void ManagerController::ActivateSkillEvent(const std::string& screenName) {
    const ManagerProfile* profile = managerProfile();
    if (profile == nullptr) {
        return;
    }
    const auto [skillparm, value] = GetFairyCurrentSkillParamAndValue();
    const auto rank = static_cast<std::size_t>(profile->experience);
    Tracking::Instance().FairySkillButtonEvent(skillparm, NumberText(value),
                                               GameUtilities::DateTime::Convert(profile->remainingTime),
                                               rank < kRankNames.size() ? kRankNames[rank] : "",
                                               GetCurrentFairyState(), screenName);
}

std::pair<std::string, float> ManagerController::GetFairyCurrentSkillParamAndValue() const {
    const ManagerProfile* profile = managerProfile();
    // Stands in when no BoostController is wired; it must live as long as the reference below.
    const BoostController neutral;
    const BoostController& boost = boostController ? *boostController : neutral;
    switch (profile ? profile->skill : ManagerSkill::UpgradeCost) {
        case ManagerSkill::UpgradeCost:
            return {"ReduceUpgradeCost", static_cast<float>(boost.upgradeCostReduced)};
        case ManagerSkill::WalkingSpeed:
            return {"MoveFaster", boost.walkingSpeedBoost};
        case ManagerSkill::CookingSpeed:
            return {"HarvestRate", boost.cookingSpeedBoost};
        case ManagerSkill::LoadingSpeed:
            return {"LoadingSpeed", boost.loadingSpeedBoost};
        case ManagerSkill::MovementSpeed:
            return {"MoveFaster", boost.movementSpeedBoost};
        case ManagerSkill::LoadExpansion:
            return {"LoadingSpeed", boost.loadExpansionBoost};
    }
    return {};
}

// The first call shows the starting time without taking a second off; later calls take one off,
// not going below 0. False ends the countdown, either at zero or because the record is gone.
bool ManagerController::Tick(bool first) {
    ManagerProfile* profile = managerProfile();
    if (profile == nullptr) {
        return false;
    }
    if (!first && profile->remainingTime - 1 >= 0) {
        profile->remainingTime -= 1;
    }
    if (profile->remainingTime < 1) {
        return false;
    }
    ShowTime(GameUtilities::DateTime::Convert(profile->remainingTime));
    return true;
}

// Stops at 1 and leaves the last second to Tick, which ends the countdown.
bool ManagerController::TickOnTheWay() {
    ManagerProfile* profile = managerProfile();
    if (profile == nullptr || profile->remainingTime <= 1) {
        return false;
    }
    profile->remainingTime -= 1;
    ShowTime(GameUtilities::DateTime::Convert(profile->remainingTime));
    return true;
}

std::uint64_t ManagerController::SecondsLeft() const {
    const ManagerProfile* profile = managerProfile();
    return profile != nullptr && profile->remainingTime > 0 ? static_cast<std::uint64_t>(profile->remainingTime) : 0;
}

// From 3 seconds: Tick shows 3, the ticks on the way show 2 and 1, and after the wait Tick reaches
// 0 and the loop ends.
Task ManagerController::CountDown() {
    auto onTheWay = [this] { return TickOnTheWay(); };
    for (bool first = true; Tick(first); first = false) {
        // The seconds one Wait(1.0) after another would count, with their ticks but the last
        // done on the very steps those waits would have ended on.
        co_await WaitTicks(SecondsLeft(), 1.0, onTheWay);
    }
}

Task ManagerController::BoostCountdown() {
    co_await CountDown();
    EndBoost();
}

Task ManagerController::CooldownCountdown() {
    co_await CountDown();
    EndCooldown();
}

// Goes from boost to cool-down. The effect is cleared before the cash is announced so that prices
// return to normal, and the record is complete before the new countdown reads it.
void ManagerController::EndBoost() {
    ManagerProfile* profile = managerProfile();
    if (profile == nullptr) {
        return;
    }
    PlayFigure(kIdleAnimation);
    ShowSkillButton(false, kRestingScale, GameProcess::Instance().DisableManagerSkillSprite(profile->skill));
    ClearEffect();
    profile->state = ManagerState::Cooldown;
    profile->lastActive = StampAgo(GameClock(), 0.0);
    profile->remainingTime = GameProcess::Instance().GetManagerSkillCooldown(profile->experience, profile->skill);
    if (profile->skill == ManagerSkill::UpgradeCost) {
        AnnounceUnchangedCash();
    }
    // Kept in its own handle, so the boost task that is running this call is not replaced.
    cooldown = StartTask(CooldownCountdown());
}

// Leaves lastActive alone; the next activation writes a new stamp.
void ManagerController::EndCooldown() {
    ManagerProfile* profile = managerProfile();
    if (profile == nullptr) {
        return;
    }
    ShowSkillButton(true, 1.0f, GameProcess::Instance().GetManagerSkillSprite(profile->skill, true));
    profile->state = ManagerState::Ready;
    ShowTime("");
}

// Also makes the button visible again, since ManagerUnassign hides it.
void ManagerController::ShowSkillButton(bool pressable, float scale, const std::string& sprite) {
    if (activeButton != nullptr) {
        activeButton->interactable = pressable;
        activeButton->node()->SetLocalScale(scale);
        activeButton->node()->SetActive(true);
    }
    if (skillSprite != nullptr) {
        skillSprite->sprite = ArtName(sprite);
    }
}

void ManagerController::ShowTime(const std::string& text) {
    if (timeText != nullptr) {
        GameUtilities::String::ToText(*timeText, text);
    }
}

void ManagerController::PlayFigure(const char* animation) {
    if (animator != nullptr) {
        animator->Play(animation);
    }
}

void ManagerController::ClearEffect() {
    if (boostController != nullptr) {
        boostController->Refresh();
    }
}

// Raises the hub's cash event with the same total, which makes listeners recompute prices after a
// change in the reduction.
void ManagerController::AnnounceUnchangedCash() const {
    GameManager* hub = GameManager::TryInstance();
    if (hub != nullptr && hub->database != nullptr) {
        hub->onCashChange.Invoke(hub->database->cash);
    }
}

// Stops the tasks without touching the record; callers settle its state and stamp themselves.
void ManagerController::StopCountdowns() {
    cooldown.Stop();
    boosting.Stop();
}

// The figure list just has to be non-empty; null entries pass here and are skipped by SetFairies.
void ManagerController::RequiredFields(Wiring& wiring) const {
    wiring.Need("emptyManager", emptyManager)
        .Need("targetManager", targetManager)
        .Need("timeText", timeText)
        .Need("skillSprite", skillSprite)
        .Need("activeButton", activeButton)
        .Need("AllFairies", !AllFairies.empty());
}
