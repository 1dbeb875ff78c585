#include "content/TreeParts.h"

#include <string>

#include "content/Layout.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"

// The silo beside the lift: the building, the counter with its pot, the sellers' group, the
// level button and the fairy seat.
void BuildSilo(Node& base, ProductionChain& chain) {
    Node* silo = ViewKit::Group(base, "Silo", {});
    auto* restaurant = silo->AddComponent<RestaurantController>();
    ViewKit::Sprite(*silo, "SiloBuilding", "silo", {840.0f, 390.0f}, {380.0f, 434.0f});
    ViewKit::Sprite(*silo, "Counter", "silo_counter", {640.0f, 262.0f}, {250.0f, 203.0f});
    Image* pot = ViewKit::Sprite(*silo, "PotFruits", "fruit_pile", {640.0f, 352.0f}, {120.0f, 71.0f});
    restaurant->potFruits = pot->node();
    restaurant->gatheringPoint = Marker(*silo, "GatheringPoint", {640.0f, 190.0f});
    restaurant->exploitedPoint = Marker(*silo, "ExploitedPoint", {262.0f, 190.0f});
    ViewKit::Group(*silo, "RestaurantGroup", {});
    restaurant->levelText = LevelButton(*silo, {860.0f, 96.0f});
    restaurant->managerController = ManagerSlot(*silo, {1006.0f, 96.0f});
    chain.restaurant = restaurant;
}
