#include <string>
#include <vector>

#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/Palette.h"
#include "content/TreeLayout.h"
#include "content/TreeParts.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Button.h"
#include "platform/engine/GroupAlpha.h"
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

// The foot of the tree: hills, ground, the trunk's foot, the silo with its counter and the
// lift's pile, and the panels of the lift and the silo.
Node* BuildTreeBase(Node& kitchenContent, ProductionChain& chain) {
    Node* base = ViewKit::Group(kitchenContent, "TreeBase", {}, {Layout::kWidth, Layout::kBaseHeight});
    ViewKit::Sprite(*base, "Hills", "hills", {540.0f, 380.0f}, {1080.0f, 440.0f});
    ViewKit::Sprite(*base, "Ground", "ground", {540.0f, 110.0f}, {1080.0f, 220.0f});
    ViewKit::Sprite(*base, "ShaftFoot", "lift_shaft", {Layout::kShaftX, 390.0f}, {150.0f, 420.0f});
    ViewKit::Sprite(*base, "TrunkFoot", "trunk_0", {Layout::kTrunkX, 395.0f}, {256.0f, 410.0f});

    BuildSilo(*base, chain);
    BuildLiftPanels(*base, chain);
    // The lift shows the hint that points at the silo; the silo's first dispatch puts it away.
    chain.restaurant->tutorial_4 = chain.elevator->tutorial_4;
    return base;
}

// Above the top branch: the locked trunk pieces, the crown, the lift's pulley and the barrier.
Node* BuildTreeTop(Node& kitchenContent, const GameSceneServices& scene) {
    float height = Layout::kBranchHeight * Layout::kLockedPieces + Layout::kCrownHeight;
    Node* top = ViewKit::Group(kitchenContent, "TreeTop", {}, {Layout::kWidth, height});
    auto* locked = top->AddComponent<LockTreeTrunkController>();
    // The pieces and the crown fade as one picture: drawn opaque, faded together, so that neither
    // the sky nor their own overlaps show through them.
    Node* faded = ViewKit::Group(*top, "LockedLooks", {}, {Layout::kWidth, height});
    faded->AddComponent<GroupAlpha>(Palette::kLocked.a);
    const Color lockedLook{Palette::kLocked.r, Palette::kLocked.g, Palette::kLocked.b, 1.0f};
    for (int j = 0; j < Layout::kLockedPieces; ++j) {
        float y = kHalfBranch + Layout::kBranchHeight * static_cast<float>(j);
        Image* piece = ViewKit::Sprite(*faded, "LockedTrunk" + std::to_string(j), "trunk_0", {Layout::kTrunkX, y},
                                       Layout::kTrunkSize);
        piece->color = lockedLook;
        Image* branch = ViewKit::Sprite(*piece->node(), "branch", "branch_0", Layout::kBranchOffset, Layout::kBranchSize);
        branch->color = lockedLook;
        locked->trunks.push_back(piece);
    }
    Image* crown = ViewKit::Sprite(*faded, "Crown", "trunk_locked_top",
                                   {Layout::kTrunkX, height - Layout::kCrownHeight * 0.5f - 30.0f},
                                   {Layout::kCrownHeight, Layout::kCrownHeight});
    crown->color = lockedLook;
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
