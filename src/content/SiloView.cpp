#include "content/TreeParts.h"

#include <string>

#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "production/SceneScale.h"
#include "production/WaiterController.h"
#include "rewards/JumpCash.h"
#include "platform/engine/Scene.h"
#include "upgrades/RestaurantPopup.h"

namespace {

constexpr Vec2 kCounter{640.0f, 262.0f};
constexpr Vec2 kSellerSize{120.0f, 120.0f};

// One seller: the figure, which takes the taps on it, and the amount it carries above it. At rest
// it faces the pile, which lies to the left of the counter.
Node* BuildSeller(Node& parent) {
    Node* seller = ViewKit::Group(parent, "Seller", {}, {}, ViewKit::kCentre);
    auto* waiter = seller->AddComponent<WaiterController>();
    waiter->movement = kCanvasUnitsPerSceneUnit;
    Node* figure = ViewKit::Figure(*seller, "Weasel", "seller", "idle", {}, kSellerSize);
    figure->SetFlipped(true);
    figure->AddComponent<Button>()->onClick.Subscribe(*waiter, [waiter] { waiter->ClickOnWeasel(); });
    waiter->animator = figure->GetComponent<Animator>();
    waiter->animatorTransform = figure;
    Text* carried = ViewKit::OutlinedLabel(*seller, "CashText", "", {0.0f, kSellerSize.y + 20.0f}, {220.0f, 36.0f}, 26.0f);
    carried->node()->SetActive(false);
    waiter->cashText = carried;
    return seller;
}

// The amount a sale earned, floating up from the counter.
Node* BuildJumpCash(Node& parent) {
    Node* jump = ViewKit::Group(parent, RestaurantController::kJumpCashName, {}, {260.0f, 60.0f}, ViewKit::kCentre);
    auto* cash = jump->AddComponent<JumpCash>();
    // The icon stands just before the amount, whatever its length.
    ViewKit::Sprite(*jump, "FruitIcon", "fruit_icon", {-62.0f, 0.0f}, {40.0f, 40.0f});
    cash->cashText = ViewKit::OutlinedLabel(*jump, "CashText", "", {72.0f, 0.0f}, {220.0f, 60.0f}, 46.0f,
                                            TextAlignment::Left);
    return jump;
}

}  // namespace

// The silo beside the lift: the building, which sends the sellers when tapped, the counter with
// its pot, the sellers' group, the floating amounts, the level button and the fairy seat.
void BuildSilo(Node& base, ProductionChain& chain) {
    Node* silo = ViewKit::Group(base, "Silo", {});
    auto* restaurant = silo->AddComponent<RestaurantController>();
    Image* building = ViewKit::Sprite(*silo, "SiloBuilding", "silo", {840.0f, 390.0f}, {380.0f, 434.0f});
    building->node()->AddComponent<Button>()->onClick.Subscribe(*restaurant, [restaurant] {
        restaurant->StartTransport();
    });
    ViewKit::Sprite(*silo, "Counter", "silo_counter", kCounter, {250.0f, 203.0f});
    Image* pot = ViewKit::Sprite(*silo, "PotFruits", "fruit_pile", {640.0f, 352.0f}, {120.0f, 71.0f});
    restaurant->potFruits = pot->node();
    restaurant->gatheringPoint = Marker(*silo, "GatheringPoint", {640.0f, 190.0f});
    restaurant->exploitedPoint = Marker(*silo, "ExploitedPoint", {262.0f, 190.0f});
    restaurant->restaurantGroup = ViewKit::Group(*silo, "RestaurantGroup", {});
    restaurant->waiterTemplate = Template([](Node& parent) { return BuildSeller(parent); });
    // Above the boost badge over the pot, so that the amounts rise clear of it.
    restaurant->jumpCashPosition = Marker(*silo, "JumpCashPosition", {kCounter.x, kCounter.y + 236.0f});
    restaurant->jumpCashTemplate = Template([](Node& parent) { return BuildJumpCash(parent); });
    restaurant->levelText = LevelButton(*silo, {860.0f, 96.0f});
    // The popup is made after the tree; the tap finds it.
    restaurant->levelText->node()->parent()->GetComponent<Button>()->onClick.Subscribe(*restaurant, [restaurant] {
        Scene* scene = restaurant->node()->scene();
        if (RestaurantPopup* popup = scene ? scene->CachedObjectOfType<RestaurantPopup>() : nullptr) {
            popup->Show();
        }
    });
    restaurant->levelUp = BuildLevelUpArrows(*restaurant->levelText->node()->parent());
    restaurant->managerController = ManagerSlot(*silo, {1006.0f, 96.0f}, {22.0f, 108.0f});
    OpenFairyListFromSeat(*restaurant);
    restaurant->elevatorController = chain.elevator;
    chain.restaurant = restaurant;
}
