/*
 * Fills one row of the fairy overview and fires its fairy's skill. Initialize keeps the fairy's id
 * and picks one of two layouts; later calls read the record again through profile(), so a fairy
 * that has since gone gives nullptr instead of old data. ManagerActivate finds the slot from the
 * record's own kind and floor and hands the firing to it. Hiding the row destroys it, so a row
 * serves a single showing.
 */
#include "upgrades/OverviewItem.h"

#include <string>

#include "economy/ArtName.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "production/ProductionChain.h"
#include "upgrades/FairyTexts.h"

namespace {

constexpr const char* kScreenName = "FairyBoost";

void ShowSkill(Image* image, const ManagerProfile& fairy) {
    if (image != nullptr) {
        image->sprite = ArtName(
            GameProcess::Instance().GetManagerSkillSprite(fairy.skill, fairy.state == ManagerState::Ready));
    }
}

}  // namespace

ManagerProfile* OverviewItem::profile() const {
    // The id 0 means no fairy and is not looked up; a missing hub gives nullptr as well.
    GameManager* hub = GameManager::TryInstance();
    return hub != nullptr && profileId != 0 ? hub->Profile(profileId) : nullptr;
}

std::string OverviewItem::GetName(Location location, int level) {
    switch (location) {
        case Location::Kitchen: return "Branch Level " + std::to_string(level);
        case Location::Elevator: return "Jim The Capuchin";
        case Location::Restaurant: return "Magical Fruit Silo";
    }
    // Reached only by a value outside the three kinds.
    return "";
}

void OverviewItem::Initialize(int id, Location location, double totalExtraction, int level) {
    profileId = id;
    const ManagerProfile* fairy = profile();
    // A record that exists but is not assigned gets the empty layout too.
    const bool assigned = fairy != nullptr && fairy->assign;
    if (assignLayout != nullptr) {
        assignLayout->SetActive(assigned);
    }
    if (unassignLayout != nullptr) {
        unassignLayout->SetActive(!assigned);
    }
    GameUtilities::String::ToText(title, GetName(location, level));
    // Past this point the fairy is known to exist, which the lines below rely on. An empty row
    // keeps the template's values in its other fields.
    if (!assigned) {
        return;
    }
    const GameProcess& process = GameProcess::Instance();
    if (avatarImage != nullptr) {
        avatarImage->sprite = ArtName(process.GetManagerAvatarSprite(fairy->experience));
    }
    ShowSkill(skillImage, *fairy);
    GameUtilities::String::ToText(experience, RankName(fairy->experience));
    if (experience != nullptr) {
        experience->color = process.GetManagerTextColor(fairy->experience);
        experience->outlineColor = process.GetManagerBorderColor(fairy->experience);
    }
    GameUtilities::String::ToText(performance, GameUtilities::Currencies::Convert(totalExtraction) + "/s");
    GameUtilities::String::ToText(duration, "Magic Duration: " + GameUtilities::DateTime::Convert(
                                             process.GetManagerSkillDuration(fairy->experience, fairy->skill)));
    GameUtilities::String::ToText(
        effective, EffectText(fairy->skill, process.GetManagerSkillEffective(fairy->experience, fairy->skill)));
}

void OverviewItem::ManagerActivate() {
    const ManagerProfile* fairy = profile();
    if (fairy == nullptr || !fairy->assign || fairy->state != ManagerState::Ready) {
        return;
    }
    // Drawn before the firing, because listeners of the firing may close the list and so destroy
    // this row; nothing here touches the row after the slot is called.
    if (skillImage != nullptr) {
        skillImage->sprite = ArtName(GameProcess::Instance().GetManagerSkillSprite(fairy->skill, false));
    }
    ProductionChain* chain = ProductionChain::TryInstance();
    // The floor picks among branches; the lift and the silo are looked up with 0.
    int floor = fairy->location == Location::Kitchen ? fairy->kitchenFloor : 0;
    ManagerController* slot = chain != nullptr ? chain->Slot(fairy->location, floor) : nullptr;
    if (slot != nullptr) {
        slot->ManagerActivate(kScreenName);
    }
}

// The tests keep it from destroying a node that has left its scene or is already being destroyed.
void OverviewItem::OnDisable() {
    // Also runs while the scene is torn down, when the row goes with everything else.
    if (node()->scene() != nullptr && !node()->isDestroying()) {
        node()->Destroy();
    }
}

void OverviewItem::RequiredFields(Wiring& wiring) const {
    wiring.Need("title", title)
        .Need("duration", duration)
        .Need("effective", effective)
        .Need("experience", experience)
        .Need("performance", performance)
        .Need("skillImage", skillImage)
        .Need("avatarImage", avatarImage)
        .Need("assignLayout", assignLayout)
        .Need("unassignLayout", unassignLayout);
}
