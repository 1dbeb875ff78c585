#include "content/TreeParts.h"

#include <cstddef>
#include <string>

#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/ProductionChain.h"
#include "platform/engine/Scene.h"
#include "upgrades/ElevatorPopup.h"

namespace {

// The cabin's pictures are drawn in their own units (190 x 230, the floor 10 above the bottom),
// in which the fruit fills up to ElevatorController::kFullFillHeight; the cabin is drawn smaller
// so that it fits the shaft.
constexpr Vec2 kCabinArt{190.0f, 230.0f};
constexpr Vec2 kCabinSize{150.0f, 182.0f};
constexpr float kCabinArtScale = kCabinSize.x / kCabinArt.x;
constexpr float kCabinFloorY = 10.0f - kCabinArt.y * 0.5f;
constexpr float kFillWidth = 150.0f;

// The loading bar above the cabin, over its load text.
constexpr Vec2 kProgressPlace{0.0f, 146.0f};
constexpr Vec2 kProgressSize{160.0f, 30.0f};

}  // namespace

// The lift cabin at home in the shaft, with the monkey, the fruit it carries, its load text and
// the loading bar that rides along with it. A tap on the cabin starts a trip.
void BuildLift(Node& content, ProductionChain& chain) {
    Node* lift = ViewKit::Group(content, "Lift", {});
    auto* elevator = lift->AddComponent<ElevatorController>();
    elevator->kitchenController = &chain.kitchenController;
    chain.elevator = elevator;
    elevator->cabinPoint = Marker(*lift, "CabinPoint", Layout::kCabinHome);

    Node* cabin = ViewKit::Group(*lift, "Cabin", Layout::kCabinHome, kCabinSize, ViewKit::kCentre);
    elevator->targetCabin = cabin;
    Node* art = ViewKit::Group(*cabin, "CabinArt", {}, kCabinArt, ViewKit::kCentre);
    art->SetLocalScale(kCabinArtScale);
    ViewKit::Sprite(*art, "Back", "lift_cabin_back", {}, kCabinArt);
    Node* monkey = ViewKit::Figure(*art, "Monkey", "monkey", "idle_basket_empty", {0.0f, kCabinFloorY + 15.0f},
                                   {165.0f, 165.0f});
    elevator->animator = monkey->GetComponent<Animator>();
    Image* fill = ViewKit::Sprite(*art, "ProductFill", "lift_cabin_fill", {0.0f, kCabinFloorY}, {kFillWidth, 0.0f});
    fill->node()->SetPivot(ViewKit::kFeet);
    elevator->productFill = fill->node();
    ViewKit::Sprite(*art, "Front", "lift_cabin_front", {}, kCabinArt);

    elevator->cabinText = ViewKit::OutlinedLabel(*cabin, "CabinText", "0", {0.0f, 110.0f}, {180.0f, 40.0f}, 30.0f);
    Image* frame = ViewKit::Sprite(*cabin, "Progress", "ui/progress_frame", kProgressPlace, kProgressSize);
    Image* bar = ViewKit::Sprite(*frame->node(), "ProcessFill", "ui/progress_fill", {},
                                 {kProgressSize.x - 8.0f, kProgressSize.y - 8.0f});
    bar->fillAmount = 0.0f;
    frame->node()->SetActive(false);
    elevator->progress = frame->node();
    elevator->processFill = bar;

    auto* tap = cabin->AddComponent<Button>();
    tap->onClick.Subscribe(*elevator, [elevator] {
        elevator->ClickOnMonkey();
        elevator->StartTransport();
    });
}

// The lift's pile at the foot of the shaft, its level button with the level-up arrows, its fairy
// seat and the hints that point at the lift and at the silo.
void BuildLiftPanels(Node& base, ProductionChain& chain) {
    ElevatorController& elevator = *chain.elevator;
    Node* pile = ViewKit::Group(base, "LiftPile", {});
    Image* fruit = ViewKit::Sprite(*pile, "FruitImage", "fruit_pile", {262.0f, 214.0f}, {150.0f, 89.0f});
    // On the pile, so that an empty pile shows no number either.
    Text* pileText = ViewKit::OutlinedLabel(*fruit->node(), "PileText", "0", {0.0f, 70.0f}, {200.0f, 44.0f}, 32.0f);
    elevator.fruitImage = fruit->node();
    elevator.cashText = pileText;
    elevator.levelText = LevelButton(base, {220.0f, 96.0f});
    // The popup is made after the tree; the tap finds it.
    ElevatorController* lift = &elevator;
    elevator.levelText->node()->parent()->GetComponent<Button>()->onClick.Subscribe(elevator, [lift] {
        Scene* scene = lift->node()->scene();
        if (ElevatorPopup* popup = scene ? scene->CachedObjectOfType<ElevatorPopup>() : nullptr) {
            popup->Show();
        }
    });
    elevator.levelUp = BuildLevelUpArrows(*elevator.levelText->node()->parent());
    elevator.managerController = ManagerSlot(base, {74.0f, 96.0f}, {281.0f, 4.0f});
    OpenFairyListFromSeat(elevator);
    elevator.tutorial_3 = Hint(base, "Tutorial_3", {Layout::kShaftX, 440.0f}, "Tap!");
    elevator.tutorial_4 = Hint(base, "Tutorial_4", {840.0f, 560.0f}, "Tap!");
}
