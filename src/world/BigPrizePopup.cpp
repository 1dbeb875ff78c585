/*
 * Plays a one-at-a-time prize announcement as a task. Show picks the visible picture, then starts
 * Announce, which grows the node given by Scaled, waits, shrinks it and deactivates the popup.
 * Show and ResetScale both stop the running task through the announcing handle before they touch
 * the popup's state.
 */
#include "world/BigPrizePopup.h"

#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/TweenManager.h"

void BigPrizePopup::SetRewardText(const std::string& message) { GameUtilities::String::ToText(rewardText, message); }

void BigPrizePopup::Show(int i, bool hasInventory) {
    for (Node* view : priceViews) {
        SetShown(view, false);
    }
    SetShown(inventory, false);
    // An index outside priceViews is only logged: the announcement still plays, with every picture
    // hidden.
    if (i < 0 || static_cast<std::size_t>(i) >= priceViews.size()) {
        Log::Get().error("The prize popup has no picture {0}", i);
    } else {
        SetShown(priceViews[static_cast<std::size_t>(i)], true);
    }
    SetShown(inventory, hasInventory);
    // Ends an earlier announcement, whose pending shrink and deactivation would otherwise cut into
    // the new one.
    announcing.Stop();
    node()->SetActive(true);
    announcing = StartTask(Announce());
}

void BigPrizePopup::ResetScale() {
    announcing.Stop();
    Node& grown = Scaled();
    // A tween still running would overwrite the zero scale set next.
    TweenManager::For(grown).KillTweensOf(&grown);
    grown.SetLocalScale(0.0f);
    node()->SetActive(false);
}

Node& BigPrizePopup::Scaled() { return scaled != nullptr ? *scaled : *node(); }

Task BigPrizePopup::Announce() {
    Node& grown = Scaled();
    TweenManager& tweens = TweenManager::For(grown);
    tweens.KillTweensOf(&grown);
    grown.SetLocalScale(0.0f);
    tweens.Scale(grown, 1.0f, kGrowSeconds).SetEase(Ease::OutCirc).SetTarget(&grown);
    // The wait overlaps the growth: full size at 0.4 s, shrinking from 4.0 s, hidden at 4.4 s.
    co_await Wait(kShowSeconds);
    tweens.Scale(grown, 0.0f, kGrowSeconds).SetEase(Ease::OutCirc).SetTarget(&grown);
    co_await Wait(kGrowSeconds);
    node()->SetActive(false);
}

void BigPrizePopup::RequiredFields(Wiring& wiring) const {
    wiring.Need("priceViews", !priceViews.empty()).Need("inventory", inventory).Need("rewardText", rewardText);
}
