/*
 * Keeps the world's list of timed boosts and derives the income multiplier, the countdown and the
 * views from it. TotalEffectiveCompute is the centre: it drops ended entries, adds up the
 * multipliers, redraws, and starts the Countdown task if none is running. Countdown calls Tick
 * once a second and returns to TotalEffectiveCompute when the shortest time is used up. Code that
 * shortens or extends boosts outside the countdown has to recompute afterwards, as Initialize,
 * OnApplicationPause and AddBoostItem do. The list lives in the hub's world, so Initialize must
 * wait until the hub has one.
 */
#include "rewards/BoostManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

// Tick takes exactly 1 off each time, so this wait must stay one second for the stored times to
// mean seconds.
constexpr double kTickSeconds = 1.0;
constexpr const char* kScreenName = "MainBoost";

// Does nothing when the holder, the child or its Text is missing, so a row built without one of
// its labels is still usable.
void Write(Node* holder, const char* child, const std::string& text) {
    Node* node = holder != nullptr ? holder->Find(child) : nullptr;
    Text* label = node != nullptr ? node->GetComponent<Text>() : nullptr;
    if (label != nullptr) {
        GameUtilities::String::ToText(*label, text);
    }
}

}  // namespace

// A duplicate instance gets false here, which keeps its Start and its pause handling from touching
// the shared boosts.
void BoostManager::Awake() { isKept = KeepFirstInstance(); }

void BoostManager::Start() {
    if (isKept) {
        InitializeScreen();
    }
}

void BoostManager::OnApplicationPause(bool paused) {
    // Before Initialize the stored absence has not been charged yet, so a return from the
    // background must not do it early.
    if (paused || !isKept || !initialized) {
        return;
    }
    // The times are shortened first, so that the total and the shortest time are computed from
    // what is really left.
    OfflineTimeCalculate();
    TotalEffectiveCompute();
}

BoostData& BoostManager::boostData() { return GameManager::Instance().World().boost; }

void BoostManager::Initialize() {
    if (!GameManager::Instance().HasWorld()) {
        Log::Get().error("BoostManager cannot start: the hub has no world");
        return;
    }
    initialized = true;
    OfflineTimeCalculate();
    TotalEffectiveCompute();
    // Runs last: a boost granted here starts with its full time, because the absence has already
    // been taken off the older ones.
    if (claimReferralRewards) {
        claimReferralRewards();
    }
}

void BoostManager::OfflineTimeCalculate() {
    if (clock == nullptr || !GameManager::Instance().HasWorld()) {
        return;
    }
    int away = GameUtilities::DateTime::Offline(GameManager::Instance().World().dateTime, *clock);
    // A negative absence means the device clock was set back since the last save. Subtracting it
    // would lengthen every boost by as much, a free boost for turning the clock back, so it counts
    // as no time away.
    away = std::max(0, away);
    BoostData& data = boostData();
    // Comparing before subtracting stops at zero: 90 s left and 200 s away give 0, not -110.
    data.boostRemaining = data.boostRemaining > away ? data.boostRemaining - away : 0;
    for (Boost& boost : data.boosts) {
        boost.remaining = boost.remaining > away ? boost.remaining - away : 0;
    }
    RemoveEnded();
}

void BoostManager::AddBoost(float hours, int effectiveness) {
    if (configuration == nullptr) {
        return;
    }
    // With a unit of 3600 s, for instance, 0.5 units make 1800 s.
    float seconds = static_cast<float>(configuration->boost.boostIncomeDuration) * hours;
    // The range is tested in the positive and then negated, so NaN fails it too. The upper bound
    // keeps the later cast within int. Zero passes, but adds no time to a running entry, and a new
    // entry without time is removed by the recompute.
    if (!(seconds >= 0.0f && seconds < static_cast<float>(std::numeric_limits<int>::max()))) {
        Log::Get().error("A boost of {0} units of {1} s is no boost; nothing was granted", hours,
                         configuration->boost.boostIncomeDuration);
        return;
    }
    Boost boost;
    boost.duration = static_cast<int>(std::trunc(seconds));
    boost.remaining = boost.duration;
    boost.effective = effectiveness;
    AddBoostItem(boost);
}

void BoostManager::AddBoostItem(const Boost& boost) {
    if (!GameManager::Instance().HasWorld()) {
        Log::Get().error("A x{0} boost came before the world was loaded; nothing was granted", boost.effective);
        return;
    }
    std::vector<Boost>& boosts = boostData().boosts;
    auto same = std::find_if(boosts.begin(), boosts.end(),
                             [&boost](const Boost& running) { return running.effective == boost.effective; });
    // Merging extends the time and not the multiplier: a x2 with 600 s left that receives another
    // 1800 s is still one x2, now with 2400 s. The entry keeps its place and its own duration,
    // which is the one its row names.
    if (same != boosts.end()) {
        same->remaining += boost.remaining;
    } else {
        boosts.push_back(boost);
    }
    TotalEffectiveCompute();
}

void BoostManager::TotalEffectiveCompute() {
    if (configuration == nullptr || !GameManager::Instance().HasWorld()) {
        return;
    }
    BoostData& data = boostData();
    // A boost with no time left never counts, nor holds the others' countdown at zero.
    RemoveEnded();
    int sum = 0;
    for (const Boost& boost : data.boosts) {
        sum += boost.effective;
    }
    // Multipliers add instead of multiplying: x2 and x3 running together give 5, and a permanent
    // factor of 2 makes that 10. An empty list counts as 1, which leaves the permanent factor
    // alone.
    int base = sum == 0 ? 1 : sum;

    if (!boostItem.empty() && boostItem[0] != nullptr) {
        Node* row = boostItem[0]->node();
        row->SetActive(true);
        Node* icon = row->Find("Icon");
        if (icon != nullptr && icon->GetComponent<Image>() != nullptr && !spriteBoost.empty()) {
            icon->GetComponent<Image>()->sprite = spriteBoost[0].sprite;
        }
        Write(row, "BoostName", kUnlimitedName);
        // The permanent factor does not run out, so its row has no time to show.
        SetShown(row->Find("Timer"), false);
    }
    ShowTimedRows();

    totalEffective = configuration->boost.onlineBoostEffective * base;
    std::string shown = "x" + std::to_string(totalEffective);
    if (mainScreenEffective != nullptr) {
        GameUtilities::String::ToText(*mainScreenEffective, shown);
        SetShown(mainScreenEffective->node()->parent(), totalEffective > 1);
    }
    if (PotEffective != nullptr) {
        if (Node* first = PotEffective->GetChild(0); first != nullptr && first->GetComponent<Text>() != nullptr) {
            GameUtilities::String::ToText(*first->GetComponent<Text>(), shown);
        }
        PotEffective->SetActive(totalEffective > 1);
    }

    // Zero means "none looked at yet" in this loop. That works because RemoveEnded has left only
    // entries above zero: 300, 120 and 500 give 120.
    totalRemaining = 0;
    for (const Boost& boost : data.boosts) {
        totalRemaining = totalRemaining == 0 ? boost.remaining : std::min(totalRemaining, boost.remaining);
    }
    if (totalRemaining >= 1) {
        // The world's own boostRemaining can cut the countdown short. With boosts of 100 s and 300
        // s and 40 s here, the label counts from 40; at zero the recompute finds 60 s and 260 s
        // left and goes on from 60.
        if (data.boostRemaining >= 1 && data.boostRemaining < totalRemaining) {
            totalRemaining = data.boostRemaining;
        }
        // A second task would take two seconds off per second. When Countdown itself calls this
        // method the flag is still set, and its own loop carries on with the new time.
        if (!boosting) {
            boosting = true;
            StartTask(Countdown());
        }
    }
    ShowRemaining();
    SetShown(enablePanel, true);
    SetShown(disablePanel, false);
}

void BoostManager::ShowTimedRows() {
    const std::vector<Boost>& boosts = boostData().boosts;
    int listed = 0;
    for (std::size_t r = 1; r < boostItem.size(); ++r) {
        if (boostItem[r] == nullptr) {
            continue;
        }
        // Row r shows boost r - 1, since row 0 is taken. Boosts beyond the last row are not listed
        // but still count in the total.
        bool shown = r - 1 < boosts.size();
        boostItem[r]->node()->SetActive(shown);
        if (shown) {
            ShowBoostRow(*boostItem[r], boosts[r - 1]);
            ++listed;
        }
    }
    // Tick comes here every second, so the event is kept to real changes. The starting value of -1
    // makes the first update raise it even with no timed row shown.
    if (listed != listedRows) {
        listedRows = listed;
        onListChange.Invoke();
    }
}

void BoostManager::ShowBoostRow(Image& row, const Boost& boost) {
    if (Node* icon = row.node()->Find("Icon"); icon != nullptr && icon->GetComponent<Image>() != nullptr) {
        // A multiplier without a picture of its own shows no icon, not an empty rectangle.
        auto match = std::find_if(spriteBoost.begin(), spriteBoost.end(),
                                  [&boost](const SpriteBoost& entry) { return entry.effective == boost.effective; });
        icon->SetActive(match != spriteBoost.end());
        if (match != spriteBoost.end()) {
            icon->GetComponent<Image>()->sprite = match->sprite;
        }
    }
    Write(row.node(), "BoostName",
          std::to_string(boost.effective) + "x Boost For " + GameUtilities::DateTime::Convert(boost.duration));
    Write(row.node(), "Timer", GameUtilities::DateTime::Convert(boost.remaining));
    SetShown(row.node()->Find("Timer"), true);
}

void BoostManager::ShowRemaining() {
    bool counting = totalRemaining >= 1;
    // The tree belongs to the idle label, so the two change together with the label's position.
    SetShown(tree, !counting);
    if (mainScreenRemaining == nullptr) {
        return;
    }
    mainScreenRemaining->node()->SetLocalPosition(counting ? remainingAlone : remainingBesideTree);
    GameUtilities::String::ToText(*mainScreenRemaining,
                                  counting ? GameUtilities::DateTime::Convert(totalRemaining) : kNoBoostText);
}

// Removing an entry moves the later ones up, so rows drawn from the list must be redrawn
// afterwards.
void BoostManager::RemoveEnded() {
    std::vector<Boost>& boosts = boostData().boosts;
    std::erase_if(boosts, [](const Boost& boost) { return boost.remaining <= 0; });
}

Task BoostManager::Countdown() {
    while (totalRemaining >= 1) {
        co_await Wait(kTickSeconds);
        // Asked again after the wait, because a recompute in the meantime can have left no time; a
        // Tick would then push the total to -1.
        if (totalRemaining >= 1) {
            Tick();
        }
        if (totalRemaining < 1) {
            // The shortest boost has ended: it goes, and the countdown goes on with the rest.
            TotalEffectiveCompute();
        }
    }
    // Cleared only once the loop has ended, so that the next boost can start a new task.
    boosting = false;
}

// Every entry and the total lose the same second, so the total stays the shortest time without a
// new search. No entry falls below zero, as the total reaches zero first and the recompute then
// removes what has ended.
void BoostManager::Tick() {
    BoostData& data = boostData();
    if (data.boostRemaining >= 1) {
        --data.boostRemaining;
    }
    for (Boost& boost : data.boosts) {
        --boost.remaining;
    }
    ShowTimedRows();
    --totalRemaining;
    ShowRemaining();
}

void BoostManager::ShowPopup(bool value) {
    Tracking& tracking = Tracking::Instance();
    if (value) {
        if (SoundManager* sound = SoundManager::TryInstance()) {
            sound->Play("Popup");
        }
        tracking.ClickItemEvent("MainScreenFooterClick", "ClickBoost");
        tracking.ScreenVisit(kScreenName, "Boost");
        // The buttons are prepared while the popup is still hidden, so it opens in its starting
        // state.
        InitializeScreen();
        SetShown(targetPopup, true);
    } else {
        SetShown(targetPopup, false);
        tracking.InteractionEvent("ClosePopup", kScreenName);
    }
}

void BoostManager::InitializeScreen() {
    SetShown(GetItFreeButton, true);
    for (Node* hidden : GetItFreeDisable) {
        SetShown(hidden, false);
    }
}

// Goes through AddBoost like other grants, so it lengthens a x2 that is already running.
void BoostManager::GetFreeBoost() {
    AddBoost(kFreeBoostHours, kFreeBoostEffective);
    if (Notification* notification = Notification::TryInstance()) {
        notification->Warning(kFreeBoostWarning);
    }
    Tracking::Instance().ClickItemEvent("GetItFree", "BoostAd");
}

void BoostManager::RequiredFields(Wiring& wiring) const {
    // A later copy removes itself on waking and needs nothing.
    if (BoostManager* first = TryInstance(); first != nullptr && first != this) {
        return;
    }
    // disablePanel, GetItFreeDisable and claimReferralRewards are not asked for, because the code
    // works without them.
    wiring.Need("configuration", configuration)
        .Need("clock", clock)
        .Need("boostItem", !boostItem.empty())
        .Need("spriteBoost", !spriteBoost.empty())
        .Need("mainScreenEffective", mainScreenEffective)
        .Need("PotEffective", PotEffective)
        .Need("mainScreenRemaining", mainScreenRemaining)
        .Need("tree", tree)
        .Need("targetPopup", targetPopup)
        .Need("enablePanel", enablePanel)
        .Need("GetItFreeButton", GetItFreeButton);
}
