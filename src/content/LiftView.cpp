#include "content/TreeParts.h"

#include <string>

#include "content/Layout.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/ProductionChain.h"

// The lift cabin at home in the shaft, with the monkey, the fruit it carries and its load text.
void BuildLift(Node& content, ProductionChain& chain) {
    Node* lift = ViewKit::Group(content, "Lift", {});
    auto* elevator = lift->AddComponent<ElevatorController>();
    elevator->kitchenController = &chain.kitchenController;
    chain.elevator = elevator;
    Marker(*lift, "CabinPoint", Layout::kCabinHome);
    Node* cabin = ViewKit::Group(*lift, "Cabin", Layout::kCabinHome, {150.0f, 182.0f}, ViewKit::kCentre);
    ViewKit::Sprite(*cabin, "Back", "lift_cabin_back", {}, {150.0f, 182.0f});
    ViewKit::Figure(*cabin, "Monkey", "monkey", "idle_basket_empty", {0.0f, -71.0f}, {130.0f, 130.0f});
    Image* fill = ViewKit::Sprite(*cabin, "ProductFill", "lift_cabin_fill", {0.0f, -70.0f}, {118.0f, 0.0f});
    fill->node()->SetPivot({0.5f, 0.0f});
    ViewKit::Sprite(*cabin, "Front", "lift_cabin_front", {}, {150.0f, 182.0f});
    ViewKit::OutlinedLabel(*cabin, "CabinText", "", {0.0f, 110.0f}, {180.0f, 40.0f}, 30.0f);
}

// The lift's pile at the foot of the shaft, its level button, its fairy seat and the hints that
// point at the lift and at the silo.
void BuildLiftPanels(Node& base, ProductionChain& chain) {
    Node* pile = ViewKit::Group(base, "LiftPile", {});
    Image* fruit = ViewKit::Sprite(*pile, "FruitImage", "fruit_pile", {262.0f, 214.0f}, {150.0f, 89.0f});
    // On the pile, so that an empty pile shows no number either.
    Text* pileText = ViewKit::OutlinedLabel(*fruit->node(), "PileText", "0", {0.0f, 70.0f}, {200.0f, 44.0f}, 32.0f);
    chain.elevator->fruitImage = fruit->node();
    chain.elevator->cashText = pileText;
    chain.elevator->levelText = LevelButton(base, {220.0f, 96.0f});
    chain.elevator->managerController = ManagerSlot(base, {74.0f, 96.0f});
    chain.elevator->tutorial_3 = Hint(base, "Tutorial_3", {Layout::kShaftX, 440.0f}, "Tap!");
    chain.elevator->tutorial_4 = Hint(base, "Tutorial_4", {840.0f, 560.0f}, "Tap!");
}
