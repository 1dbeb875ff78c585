/*
 * Runs one row of the fairy list: Initialize paints it from a profile, and its buttons move, sell
 * or activate that fairy. The row keeps only the profile's id and looks the profile up in the hub
 * at each action. Moves and sales go on to ManagerPopup, activation to the controller of the
 * fairy's slot. A move can hand this row to another fairy, so Assign and Unassign copy the id
 * before they call the list.
 */
#include "upgrades/ManagerItem.h"

#include <string>

#include "economy/ArtName.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ProductionChain.h"
#include "shell/Tracking.h"
#include "upgrades/FairyTexts.h"
#include "upgrades/ManagerPopup.h"

namespace {

// The name analytics gives the parameter a skill raises.
const char* SkillParameter(ManagerSkill skill) {
    // Some skills share a name: walking and movement speed both report "MoveFaster", loading speed
    // and load expansion both "LoadingSpeed".
    switch (skill) {
        case ManagerSkill::UpgradeCost: return "ReduceUpgradeCost";
        case ManagerSkill::WalkingSpeed: return "MoveFaster";
        case ManagerSkill::CookingSpeed: return "HarvestRate";
        case ManagerSkill::LoadingSpeed: return "LoadingSpeed";
        case ManagerSkill::MovementSpeed: return "MoveFaster";
        case ManagerSkill::LoadExpansion: return "LoadingSpeed";
    }
    return "";
}

}  // namespace

ManagerProfile* ManagerItem::profile() const {
    GameManager* hub = GameManager::TryInstance();
    // Gives nullptr without a hub, which the callers treat like an unknown fairy.
    return hub ? hub->Profile(profileId) : nullptr;
}

void ManagerItem::Initialize(int id) {
    // Stored before the lookup, because profile() searches by this id. With an unknown id the row
    // keeps its earlier look.
    profileId = id;
    const ManagerProfile* fairy = profile();
    if (fairy == nullptr) {
        return;
    }
    GameProcess& process = GameProcess::Instance();
    // The two layouts exclude each other, so the row offers either the assigned or the idle set of
    // controls.
    SetShown(assignedLayout, fairy->assign);
    SetShown(unassignLayout, !fairy->assign);
    if (avatarImage != nullptr) {
        avatarImage->sprite = ArtName(process.GetManagerAvatarSprite(fairy->experience));
    }
    if (skillImage != nullptr) {
        skillImage->sprite = ArtName(process.GetManagerSkillSprite(fairy->skill, false));
    }
    if (experienceText != nullptr) {
        experienceText->color = process.GetManagerTextColor(fairy->experience);
        experienceText->outlineColor = process.GetManagerBorderColor(fairy->experience);
        GameUtilities::String::ToText(*experienceText, RankName(fairy->experience));
    }
    if (durationText != nullptr) {
        // The duration depends on both rank and skill and comes in seconds, which Convert turns
        // into text.
        int seconds = process.GetManagerSkillDuration(fairy->experience, fairy->skill);
        GameUtilities::String::ToText(*durationText, "Magic Duration: " + GameUtilities::DateTime::Convert(seconds));
    }
    if (effectiveText != nullptr) {
        int strength = process.GetManagerSkillEffective(fairy->experience, fairy->skill);
        GameUtilities::String::ToText(*effectiveText, EffectText(fairy->skill, strength));
    }
}

void ManagerItem::Assign() {
    ManagerProfile* fairy = profile();
    ManagerPopup& list = ManagerPopup::Instance();
    // Without an open slot there is nowhere to put the fairy, so the row leaves before anything is
    // changed.
    if (fairy == nullptr || list.OpenSlot() == nullptr) {
        return;
    }
    fairy->assign = true;
    // Copied because the list may give this row another fairy during the call, which would
    // overwrite profileId.
    const int id = profileId;
    // Hidden first, so that the list may reuse this row for the fairy's place in the slot.
    node()->SetActive(false);
    list.Assign(id);
    // Looked up again by id instead of using the earlier pointer, so the report reads the profile
    // as it stands after the move.
    if (const ManagerProfile* moved = GameManager::Instance().Profile(id)) {
        ReportMove("FairyAssign", *moved);
    }
}

void ManagerItem::Unassign() {
    ManagerProfile* fairy = profile();
    if (fairy == nullptr) {
        return;
    }
    fairy->assign = false;
    // Copied for the same reason as in Assign: the row is not to be relied on once the list has
    // changed.
    const int id = profileId;
    // Hidden first, so that the idle row the list makes for the fairy is not this one.
    node()->SetActive(false);
    ManagerPopup::Instance().Unassign(id);
    if (const ManagerProfile* moved = GameManager::Instance().Profile(id)) {
        ReportMove("FairyUnAssign", *moved);
    }
}

void ManagerItem::Sell() {
    if (profile() != nullptr) {
        // Only opens the confirmation. It receives the row as well as the id, so it knows which
        // row the sale concerns.
        ManagerPopup::Instance().SellConfirm(profileId, *this);
    }
}

void ManagerItem::Activate() {
    const ManagerProfile* fairy = profile();
    // Only a fairy that is in a slot and ready can start its magic; in other states the press does
    // nothing.
    if (fairy == nullptr || !fairy->assign || fairy->state != ManagerState::Ready) {
        return;
    }
    ManagerController* slot = ProductionChain::Instance().Slot(fairy->location, fairy->kitchenFloor);
    // The slot must still hold this very fairy; otherwise a press on this row would start another
    // fairy's magic.
    if (slot == nullptr || slot->profileId != profileId) {
        return;
    }
    // Read before the activation, so the sprite chosen below does not depend on what that call
    // does to the profile.
    const ManagerSkill skill = fairy->skill;
    slot->ManagerActivate(ManagerPopup::kScreenName);
    if (skillImage != nullptr) {
        skillImage->sprite = ArtName(GameProcess::Instance().GetManagerSkillSprite(skill, false));
    }
}

void ManagerItem::ReportMove(const char* eventName, const ManagerProfile& fairy) const {
    // The strength is the figure for this rank and skill, sent as text under the skill's name,
    // with the rank in place of a fairy name.
    int strength = GameProcess::Instance().GetManagerSkillEffective(fairy.experience, fairy.skill);
    Tracking::Instance().AssignAnAssignFairy(eventName, SkillParameter(fairy.skill), std::to_string(strength),
                                             RankName(fairy.experience));
}

void ManagerItem::RequiredFields(Wiring& wiring) const {
    wiring.Need("assignedLayout", assignedLayout)
        .Need("unassignLayout", unassignLayout)
        .Need("skillImage", skillImage)
        .Need("avatarImage", avatarImage)
        .Need("durationText", durationText)
        .Need("effectiveText", effectiveText)
        .Need("experienceText", experienceText);
}
