#include <string>
#include <vector>

#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/Palette.h"
#include "content/TreeLayout.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "world/BranchMilestone.h"
#include "world/LockTreeTrunkController.h"
#include "world/TrunkController.h"

namespace {

constexpr float kHalfBranch = Layout::kBranchHeight * 0.5f;

// A hint that points down at what to tap; hidden until the guided step shows it.
Node* Hint(Node& parent, const std::string& name, Vec2 position, const std::string& text) {
    Node* hint = ViewKit::Group(parent, name, position, {160.0f, 150.0f}, ViewKit::kCentre);
    Image* arrow = ViewKit::Sprite(*hint, "Arrow", "icons/upgrade", {0.0f, -20.0f}, {80.0f, 80.0f});
    arrow->node()->SetRotation(180.0f);
    ViewKit::OutlinedLabel(*hint, "Text", text, {0.0f, 50.0f}, {200.0f, 50.0f}, 34.0f);
    hint->SetActive(false);
    return hint;
}

// An empty fairy seat, and the fairy shown once one is assigned.
ManagerController* ManagerSlot(Node& parent, Vec2 position) {
    Button* seat = ViewKit::PushButton(parent, "ManagerSlot", "ui/button_round", position, {104.0f, 104.0f});
    auto* slot = seat->node()->AddComponent<ManagerController>();
    Node* empty = ViewKit::Group(*seat->node(), "EmptyManager", {}, {104.0f, 104.0f}, ViewKit::kCentre);
    ViewKit::OutlinedLabel(*empty, "Plus", "+", {0.0f, 4.0f}, {90.0f, 90.0f}, 64.0f);
    Image* fairy = ViewKit::Sprite(*seat->node(), "Fairy", "fairy_junior", {0.0f, 6.0f}, {124.0f, 124.0f});
    fairy->node()->SetActive(false);
    slot->emptyManager = empty;
    slot->targetManager = fairy->node();
    return slot;
}

// A level button: the upgrade arrow and the level number.
Text* LevelButton(Node& parent, Vec2 position) {
    Button* button = ViewKit::PushButton(parent, "LevelButton", "ui/button_green", position, {176.0f, 74.0f});
    ViewKit::Sprite(*button->node(), "Icon", "icons/level_up", {-50.0f, 2.0f}, {46.0f, 46.0f});
    ViewKit::OutlinedLabel(*button->node(), "Caption", "LV", {8.0f, 16.0f}, {60.0f, 30.0f}, 22.0f);
    return ViewKit::OutlinedLabel(*button->node(), "Level", "1", {26.0f, -6.0f}, {100.0f, 50.0f}, 40.0f);
}

Node* Marker(Node& parent, const std::string& name, Vec2 position) {
    return ViewKit::Group(parent, name, position, {}, ViewKit::kCentre);
}

// One branch view: shaft and trunk piece with its branch, the box at the lift's stop, the bird
// at the fruit, the carriers' group, labels, level button, fairy seat and the guided hints.
Node* BuildBranchView(Node& parent) {
    Node* view = ViewKit::Group(parent, "Branch", {}, {Layout::kWidth, Layout::kBranchHeight});
    ViewKit::Sprite(*view, "Shaft", "lift_shaft", {Layout::kShaftX, kHalfBranch}, {150.0f, Layout::kBranchHeight});
    Image* trunk = ViewKit::Sprite(*view, "trunk", "trunk_0", {Layout::kTrunkX, kHalfBranch}, Layout::kTrunkSize);
    trunk->node()->AddComponent<TrunkController>();
    ViewKit::Sprite(*trunk->node(), "branch", "branch_0", Layout::kBranchOffset, Layout::kBranchSize);

    auto* kitchen = view->AddComponent<KitchenController>();
    kitchen->gatheringPoint = Marker(*view, "GatheringPoint", {Layout::kBoxX + 60.0f, Layout::kWalkY});
    kitchen->exploitedPoint = Marker(*view, "ExploitedPoint", {Layout::kFruitX, Layout::kWalkY});
    kitchen->Box = ViewKit::Sprite(*view, "Box", "branch_box_empty", {Layout::kBoxX - 10.0f, Layout::kWalkY + 40.0f},
                                   {96.0f, 88.0f});
    kitchen->cashText = ViewKit::OutlinedLabel(*view, "CashText", "0", {Layout::kBoxX - 10.0f, Layout::kWalkY + 106.0f},
                                               {200.0f, 44.0f}, 32.0f);
    ViewKit::Sprite(*view, "BirdBox", "basket_empty", {Layout::kFruitX - 40.0f, Layout::kWalkY + 28.0f}, {84.0f, 70.0f});
    ViewKit::Figure(*view, "Bird", "bird", "idle", {Layout::kFruitX + 64.0f, Layout::kWalkY - 6.0f}, {110.0f, 110.0f});
    ViewKit::Group(*view, "KitchenGroup", {});

    Image* badge = ViewKit::Sprite(*view, "BranchBadge", "ui/button_round", {Layout::kTrunkX, 64.0f}, {78.0f, 78.0f});
    kitchen->BrunchNo = ViewKit::OutlinedLabel(*badge->node(), "BrunchNo", "1", {0.0f, 3.0f}, {70.0f, 60.0f}, 38.0f);
    Image* flag = ViewKit::Sprite(*view, "Flag", "milestone_flag", {Layout::kTrunkX + 78.0f, 92.0f}, {48.0f, 64.0f});
    flag->node()->SetActive(false);
    kitchen->flag = flag->node();

    kitchen->levelText = LevelButton(*view, {760.0f, 46.0f});
    kitchen->managerController = ManagerSlot(*view, {990.0f, 70.0f});
    kitchen->tutorial_2 = Hint(*view, "Tutorial_2", {760.0f, Layout::kWalkY + 120.0f}, "Tap!");
    kitchen->tutorial_5 = Hint(*view, "Tutorial_5", {990.0f, 190.0f}, "Hire");
    return view;
}

// The foot of the tree: hills, ground, the trunk's foot, the silo with its counter and the
// lift's pile, and the panels of the lift and the silo.
Node* BuildTreeBase(Node& kitchenContent, ProductionChain& chain) {
    Node* base = ViewKit::Group(kitchenContent, "TreeBase", {}, {Layout::kWidth, Layout::kBaseHeight});
    ViewKit::Sprite(*base, "Hills", "hills", {540.0f, 380.0f}, {1080.0f, 440.0f});
    ViewKit::Sprite(*base, "Ground", "ground", {540.0f, 110.0f}, {1080.0f, 220.0f});
    ViewKit::Sprite(*base, "ShaftFoot", "lift_shaft", {Layout::kShaftX, 390.0f}, {150.0f, 420.0f});
    ViewKit::Sprite(*base, "TrunkFoot", "trunk_0", {Layout::kTrunkX, 395.0f}, {256.0f, 410.0f});

    Node* silo = ViewKit::Group(*base, "Silo", {});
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

    Node* pile = ViewKit::Group(*base, "LiftPile", {});
    Image* fruit = ViewKit::Sprite(*pile, "FruitImage", "fruit_pile", {262.0f, 214.0f}, {150.0f, 89.0f});
    // On the pile, so that an empty pile shows no number either.
    Text* pileText = ViewKit::OutlinedLabel(*fruit->node(), "PileText", "0", {0.0f, 70.0f}, {200.0f, 44.0f}, 32.0f);
    chain.elevator->fruitImage = fruit->node();
    chain.elevator->cashText = pileText;
    chain.elevator->levelText = LevelButton(*base, {220.0f, 96.0f});
    chain.elevator->managerController = ManagerSlot(*base, {74.0f, 96.0f});
    chain.elevator->tutorial_3 = Hint(*base, "Tutorial_3", {Layout::kShaftX, 440.0f}, "Tap!");
    chain.elevator->tutorial_4 = Hint(*base, "Tutorial_4", {840.0f, 560.0f}, "Tap!");
    return base;
}

// The barrier above the top branch: the sleeping sloth that guards the next branch, and the
// cloud bank that replaces it every few branches.
void BuildBarrier(Node& top, const GameSceneServices& scene) {
    Node* barrier = ViewKit::Group(top, "Barrier", {}, {Layout::kWidth, Layout::kBranchHeight});
    Node* sloth = ViewKit::Group(*barrier, "BarrierEnabled", {});
    ViewKit::Figure(*sloth, "Sloth", "sloth", "sleep", {800.0f, Layout::kWalkY - 10.0f}, {200.0f, 200.0f});
    Button* wake = ViewKit::PushButton(*sloth, "UnlockCashButton", "ui/button_green", {720.0f, 64.0f}, {300.0f, 104.0f});
    ViewKit::OutlinedLabel(*wake->node(), "KitchenTitleText", "Wake Up", {0.0f, 16.0f}, {260.0f, 50.0f}, 40.0f);
    ViewKit::Sprite(*wake->node(), "FruitIcon", "fruit_icon", {-70.0f, -24.0f}, {36.0f, 36.0f});
    ViewKit::OutlinedLabel(*wake->node(), "KitchenPriceCashText", "", {16.0f, -24.0f}, {180.0f, 40.0f}, 32.0f);
    Button* skip = ViewKit::PushButton(*sloth, "UnlockButtonDiamond", "ui/button_blue", {1000.0f, 64.0f}, {150.0f, 104.0f});
    ViewKit::Sprite(*skip->node(), "CrystalIcon", "honey_crystal", {-36.0f, 0.0f}, {44.0f, 44.0f});
    ViewKit::OutlinedLabel(*skip->node(), "KitchenPriceDiamondText", "", {22.0f, 0.0f}, {90.0f, 44.0f}, 34.0f);
    skip->node()->SetActive(false);

    Node* clouds = ViewKit::Group(*barrier, "BarrierDisable", {});
    ViewKit::Sprite(*clouds, "Clouds", "barrier_clouds", {540.0f, kHalfBranch}, {1080.0f, 420.0f});
    clouds->SetActive(false);
    Image* rain = ViewKit::Sprite(*barrier, "Rain", "rain", {540.0f, kHalfBranch - 60.0f}, {1080.0f, 280.0f});
    rain->node()->SetActive(false);
    Button* cleared = ViewKit::PushButton(*barrier, "Unlocked", "ui/button_green", {720.0f, 64.0f}, {300.0f, 104.0f},
                                          "Clear!");
    cleared->node()->SetActive(false);
    Hint(*barrier, "Tutorial_1", {720.0f, 200.0f}, "Wake me!");

    Image* flag = ViewKit::Sprite(*barrier, "NextFlag", "milestone_flag", {560.0f, Layout::kWalkY + 40.0f}, {60.0f, 80.0f});
    flag->node()->SetActive(false);
    scene.milestones->flag = flag->node();
    for (int i = 0; i < 3; ++i) {
        Image* marker = ViewKit::Sprite(*barrier, "CrystalReward" + std::to_string(i), "honey_crystal",
                                        {600.0f + 80.0f * static_cast<float>(i), 270.0f}, {54.0f, 54.0f});
        marker->node()->SetActive(false);
        scene.hub->crystalRewards.push_back(marker->node());
    }
}

// Above the top branch: the locked trunk pieces, the crown, the lift's pulley and the barrier.
Node* BuildTreeTop(Node& kitchenContent, const GameSceneServices& scene) {
    float height = Layout::kBranchHeight * Layout::kLockedPieces + Layout::kCrownHeight;
    Node* top = ViewKit::Group(kitchenContent, "TreeTop", {}, {Layout::kWidth, height});
    auto* locked = top->AddComponent<LockTreeTrunkController>();
    for (int j = 0; j < Layout::kLockedPieces; ++j) {
        float y = kHalfBranch + Layout::kBranchHeight * static_cast<float>(j);
        Image* piece = ViewKit::Sprite(*top, "LockedTrunk" + std::to_string(j), "trunk_0", {Layout::kTrunkX, y},
                                       Layout::kTrunkSize);
        piece->color = Palette::kLocked;
        Image* branch = ViewKit::Sprite(*piece->node(), "branch", "branch_0", Layout::kBranchOffset, Layout::kBranchSize);
        branch->color = Palette::kLocked;
        locked->trunks.push_back(piece);
    }
    Image* crown = ViewKit::Sprite(*top, "Crown", "trunk_locked_top",
                                   {Layout::kTrunkX, height - Layout::kCrownHeight * 0.5f - 30.0f},
                                   {Layout::kCrownHeight, Layout::kCrownHeight});
    crown->color = Palette::kLocked;
    Image* lock = ViewKit::Sprite(*top, "Lock", "icons/lock", {Layout::kTrunkX, height - 250.0f}, {90.0f, 90.0f});
    lock->color = {1.0f, 1.0f, 1.0f, 0.8f};
    ViewKit::Sprite(*top, "Pulley", "lift_pulley", {Layout::kShaftX, 40.0f}, {180.0f, 130.0f});

    Image* banner = ViewKit::Sprite(*top, "MilestoneBanner", "ui/ribbon", {800.0f, 340.0f}, {330.0f, 72.0f});
    ViewKit::Sprite(*banner->node(), "Flag", "milestone_flag", {-130.0f, 6.0f}, {40.0f, 54.0f});
    ViewKit::OutlinedLabel(*banner->node(), "BranchNo", "", {16.0f, 6.0f}, {240.0f, 50.0f}, 32.0f);
    banner->node()->SetActive(false);
    scene.milestones->branchMilestones.push_back(banner->node());

    BuildBarrier(*top, scene);
    scene.chain->lockTreeTrunkController = locked;
    return top;
}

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

}  // namespace

void BuildTree(Node& root, const GameSceneServices& scene) {
    GameManager& hub = *scene.hub;
    ProductionChain& chain = *scene.chain;
    Node* view = ViewKit::Group(root, "TreeScroll",
                                {Layout::kWidth * 0.5f, Layout::kFooterHeight + Layout::kTreeViewHeight * 0.5f},
                                {Layout::kWidth, Layout::kTreeViewHeight}, ViewKit::kCentre);
    auto* scroll = view->AddComponent<ScrollArea>();
    scroll->verticalNormalizedPosition = 0.0f;
    Node* content = ViewKit::Group(*view, "TreeContent", {});
    scroll->content = content;

    // The lift is made first: the foot of the tree wires its pile and panels into it.
    Node* kitchenContent = ViewKit::Group(*content, "KitchenContent", {});
    Image* rope = ViewKit::Sprite(*content, "Rope", "lift_rope", {Layout::kShaftX, Layout::kCabinHome.y + 80.0f},
                                  {14.0f, Layout::kBaseHeight + 40.0f - Layout::kCabinHome.y - 80.0f});
    rope->node()->SetPivot({0.5f, 0.0f});
    BuildLift(*content, chain);
    BuildTreeTop(*kitchenContent, scene);
    BuildTreeBase(*kitchenContent, chain);

    chain.kitchenContent = kitchenContent;
    chain.ropeTranform = rope->node();
    chain.kitchenTemplate = Template([](Node& parent) { return BuildBranchView(parent); });
    hub.trunks = {"trunk_0", "trunk_1", "trunk_2", "trunk_3"};
    hub.branches = {"branch_0", "branch_1", "branch_2", "branch_3"};

    auto* layout = view->AddComponent<TreeLayout>();
    layout->scrollArea = scroll;
    layout->kitchenContent = kitchenContent;
    layout->Arrange();
}
