#include "content/TreeParts.h"

#include <array>
#include <string>

#include "content/ViewKit.h"
#include "economy/Database.h"
#include "managers/ManagerController.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"

namespace {

constexpr Vec2 kSeatSize{104.0f, 104.0f};
// A fairy stands on its seat's bottom edge, a little taller than the seat.
constexpr float kFairyHeight = 116.0f;
constexpr float kSkillDiameter = 62.0f;
constexpr float kTimeFontSize = 28.0f;

// The figure rigs by rank, in the order ManagerController::AllFairies names them.
constexpr std::array<const char*, 4> kFigures{"fairy_junior", "fairy_senior", "fairy_expert", "fairy_master"};
constexpr std::array<const char*, 4> kFigureNodes{"FairyJunior", "FairySenior", "FairyExpert", "FairyMaster"};

}  // namespace

// An empty fairy seat; once a fairy is assigned, its moving figure on the seat, and its skill
// button with the countdown on it at skillPosition from the seat's centre.
ManagerController* ManagerSlot(Node& parent, Vec2 position, Vec2 skillPosition) {
    Button* seat = ViewKit::PushButton(parent, "ManagerSlot", "ui/button_round", position, kSeatSize);
    auto* slot = seat->node()->AddComponent<ManagerController>();

    Node* empty = ViewKit::Group(*seat->node(), "EmptyManager", {}, kSeatSize, ViewKit::kCentre);
    ViewKit::OutlinedLabel(*empty, "Plus", "+", {0.0f, 4.0f}, {90.0f, 90.0f}, 64.0f);

    // Over the seat, so that a tap on a seated fairy reaches the fairy rather than the seat.
    // Its box is the figure's: standing on the seat's bottom edge, a little taller and wider than the seat.
    Node* fairy = ViewKit::Group(*seat->node(), "Fairy", {0.0f, (kFairyHeight - kSeatSize.y) * 0.5f},
                                 {kFairyHeight, kFairyHeight}, ViewKit::kCentre);
    Button* fairyButton = fairy->AddComponent<Button>();
    fairyButton->onClick.Subscribe([slot] { slot->FairyClick(); });
    for (std::size_t rank = 0; rank < kFigures.size(); ++rank) {
        Node* figure = ViewKit::Figure(*fairy, kFigureNodes[rank], kFigures[rank], ManagerController::kIdleAnimation,
                                       {0.0f, -kFairyHeight * 0.5f}, {kFairyHeight, kFairyHeight});
        figure->SetActive(false);
        slot->AllFairies.push_back(figure);
    }
    fairy->SetActive(false);

    Button* skill = ViewKit::PushButton(*seat->node(), "SkillButton", "skills/upgrade_cost_enable", skillPosition,
                                        {kSkillDiameter, kSkillDiameter});
    skill->onClick.Subscribe([slot] {
        const ManagerProfile* profile = slot->managerProfile();
        if (profile != nullptr && profile->state == ManagerState::Ready) {
            slot->ManagerActivate("MainScreen");
        }
    });
    skill->node()->SetActive(false);
    // Over the button but not on it: the button shrinks while the fairy sleeps, the countdown does not.
    Text* time = ViewKit::OutlinedLabel(*seat->node(), "TimeText", "", skillPosition,
                                        {kSkillDiameter, kSkillDiameter}, kTimeFontSize);

    slot->emptyManager = empty;
    slot->targetManager = fairy;
    slot->activeButton = skill;
    slot->skillSprite = skill->node()->GetComponent<Image>();
    slot->timeText = time;
    return slot;
}
