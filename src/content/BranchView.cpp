/*
 * Builds the view of one branch and connects its pictures to the components that run it. The
 * KitchenController on the view's own node holds most of the parts, while bird, basket and
 * carriers have controllers of their own. Carriers are not built with the view: it stores a
 * template that makes one under the carriers' group on demand. A new carrier then finds its bird
 * and basket by name in the branch, so those names and that nesting must stay as they are.
 */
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
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "production/BasketController.h"
#include "production/BirdController.h"
#include "production/KitchenController.h"
#include "production/SceneScale.h"
#include "production/TransporterController.h"
#include "world/TrunkController.h"
#include "upgrades/KitchenPopup.h"

namespace {

constexpr float kHalfBranch = Layout::kBranchHeight * 0.5f;
constexpr Vec2 kWeaselSize{120.0f, 120.0f};

// One carrier under the branch's carriers' group: a weasel that answers a tap on itself, with the
// branch's bird and basket, two levels up, to work with.
Node* BuildCarrier(Node& kitchenGroup) {
    // Placed by its feet, so the carrier's position is the point where it stands.
    Node* carrier = ViewKit::Group(kitchenGroup, "Transporter", {}, {}, ViewKit::kFeet);
    auto* transporter = carrier->AddComponent<TransporterController>();
    // The branch view and its carriers' group are not scaled: a canvas unit is a local unit.
    transporter->movement = kCanvasUnitsPerSceneUnit;
    Node* weasel = ViewKit::Figure(*carrier, "Weasel", "weasel", "idle", {}, kWeaselSize);
    // The Animator sits on the weasel, not on the carrier node that holds the
    // TransporterController.
    transporter->animator = weasel->GetComponent<Animator>();
    Button* tap = weasel->AddComponent<Button>();
    tap->onClick.Subscribe(*transporter, [transporter] { transporter->ClickOnWeasel(); });
    if (Node* branch = kitchenGroup.parent()) {
        // These names must match the ones BuildBranchView gives. If one is not found, the
        // carrier's pointer to it stays null.
        Node* bird = branch->Find("Bird");
        Node* basket = branch->Find("BirdBox");
        transporter->birdController = bird ? bird->GetComponent<BirdController>() : nullptr;
        transporter->basketController = basket ? basket->GetComponent<BasketController>() : nullptr;
    }
    return carrier;
}

}  // namespace

// One branch view: shaft and trunk piece with its branch, the box at the lift's stop, the bird
// at the fruit, the carriers' group, labels, level button, fairy seat and the guided hints.
Node* BuildBranchView(Node& parent) {
    // The order of the children below matters for taps as well as for drawing: a later one lies
    // over an earlier one.
    Node* view = ViewKit::Group(parent, "Branch", {}, {Layout::kWidth, Layout::kBranchHeight});
    // As tall as the branch and centred in it, so the shaft leaves no gap at the top or bottom.
    ViewKit::Sprite(*view, "Shaft", "lift_shaft", {Layout::kShaftX, kHalfBranch}, {150.0f, Layout::kBranchHeight});
    Image* trunk = ViewKit::Sprite(*view, "trunk", "trunk_0", {Layout::kTrunkX, kHalfBranch}, Layout::kTrunkSize);
    trunk->node()->AddComponent<TrunkController>();
    ViewKit::Sprite(*trunk->node(), "branch", "branch_0", Layout::kBranchOffset, Layout::kBranchSize);

    auto* kitchen = view->AddComponent<KitchenController>();
    // Under everything else that answers a tap: the carriers, the bird and the buttons win there.
    Node* walkArea = ViewKit::Group(*view, "WalkArea", {790.0f, 125.0f}, {580.0f, 250.0f}, ViewKit::kCentre);
    // The area is placed by its centre and covers x from 500 to 1080 and y from 0 to 250. A tap
    // that nothing above it takes starts the work.
    walkArea->AddComponent<Button>()->onClick.Subscribe(*kitchen, [kitchen] { kitchen->StartWorking(); });
    // The carriers' two ends: this one is 70 units right of the box's middle, the other at the
    // fruit.
    kitchen->gatheringPoint = Marker(*view, "GatheringPoint", {Layout::kBoxX + 60.0f, Layout::kWalkY});
    kitchen->exploitedPoint = Marker(*view, "ExploitedPoint", {Layout::kFruitX, Layout::kWalkY});
    kitchen->Box = ViewKit::Sprite(*view, "Box", "branch_box_empty", {Layout::kBoxX - 10.0f, Layout::kWalkY + 40.0f},
                                   {96.0f, 88.0f});
    // The label rests on the box: the box's top is at 40 + 44 = 84 above the walking line, and the
    // label's lower edge at 106 - 22 = 84.
    kitchen->cashText = ViewKit::OutlinedLabel(*view, "CashText", "0", {Layout::kBoxX - 10.0f, Layout::kWalkY + 106.0f},
                                               {200.0f, 44.0f}, 32.0f);
    // The box is created with the empty picture, so it matches emptyBox before the first change.
    kitchen->fillBox = "branch_box_full";
    kitchen->emptyBox = "branch_box_empty";
    Image* basket = ViewKit::Sprite(*view, "BirdBox", "basket_empty", {Layout::kFruitX - 40.0f, Layout::kWalkY + 28.0f},
                                    {84.0f, 70.0f});
    auto* basketController = basket->node()->AddComponent<BasketController>();
    basketController->basket = basket;
    basketController->fullBasket = "basket_full";
    basketController->emptyBasket = "basket_empty";
    // The bird stands 64 units right of the fruit and the basket 40 left of it, so they are 104
    // apart.
    Node* bird = ViewKit::Figure(*view, "Bird", "bird", "idle", {Layout::kFruitX + 64.0f, Layout::kWalkY - 6.0f},
                                 {110.0f, 110.0f});
    auto* birdController = bird->AddComponent<BirdController>();
    birdController->animator = bird->GetComponent<Animator>();
    Button* birdTap = bird->AddComponent<Button>();
    birdTap->onClick.Subscribe(*birdController, [birdController] { birdController->ClickOnBird(); });
    kitchen->kitchenGroup = ViewKit::Group(*view, "KitchenGroup", {});
    // Captures nothing: the group is passed in at each use, and the carrier finds its branch
    // through that group's parent.
    kitchen->transporterTemplate = Template([](Node& group) { return BuildCarrier(group); });

    Image* badge = ViewKit::Sprite(*view, "BranchBadge", "ui/button_round", {Layout::kTrunkX, 64.0f}, {78.0f, 78.0f});
    kitchen->BrunchNo = ViewKit::OutlinedLabel(*badge->node(), "BrunchNo", "1", {0.0f, 3.0f}, {70.0f, 60.0f}, 38.0f);
    Image* flag = ViewKit::Sprite(*view, "Flag", "milestone_flag", {Layout::kTrunkX + 78.0f, 92.0f}, {48.0f, 64.0f});
    flag->node()->SetActive(false);
    kitchen->flag = flag->node();

    kitchen->levelText = LevelButton(*view, {760.0f, 46.0f});
    // LevelButton returns the text, and the button is its parent; the arrows below are hung on
    // that same parent.
    kitchen->levelText->node()->parent()->GetComponent<Button>()->onClick.Subscribe(*kitchen, [kitchen] {
        // Without a popup the press does nothing.
        if (KitchenPopup* popup = KitchenPopup::TryInstance()) {
            popup->Show(*kitchen);
        }
    });
    kitchen->levelUp = BuildLevelUpArrows(*kitchen->levelText->node()->parent());
    // Set before OpenFairyListFromSeat, which is given nothing but the kitchen.
    kitchen->managerController = ManagerSlot(*view, {990.0f, 70.0f});
    OpenFairyListFromSeat(*kitchen);
    kitchen->tutorial_2 = Hint(*view, "Tutorial_2", {760.0f, Layout::kWalkY + 120.0f}, "Tap!");
    kitchen->tutorial_5 = Hint(*view, "Tutorial_5", {990.0f, 190.0f}, "Hire");
    return view;
}
