#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "online/RemoteConfigController.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/ProductionChain.h"
#include "world/BranchMilestone.h"
#include "world/MilestonePopup.h"
#include "world/StoneRopeController.h"

namespace {

// The rope meets the cabin at its roof, where the tree's builder starts it.
constexpr float kRopeAboveCabin = 80.0f;

MilestonePopup* BuildMilestonePopup(Node& popups, const GameServices& services) {
    DialogView dialog = Dialog(popups, "MileStonePopup", "Milestone!", Closing::ByAnswerOnly);
    Node& panel = *dialog.panel;
    Image* flag = ViewKit::Sprite(panel, "Flag", "milestone_flag", {150.0f, 200.0f});
    Text* line = Body(panel, "Message", "A new branch, a gift for the real tree:", {700.0f, 60.0f}, 38.0f);
    Image* coin = ViewKit::Sprite(panel, "Coin", "tree_coin", {90.0f, 90.0f});
    Text* coins = ViewKit::Label(panel, "TreeCoin", "0", {200.0f, 80.0f}, 56.0f, Palette::kBark, TextAlignment::Left);
    Button* okay = ViewKit::PushButton(panel, "OkayButton", "ui/button_green", {360.0f, 112.0f}, "OK");
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Of(flag), LayoutBox::Of(line).FillWidth(),
             LayoutBox::Row(kItemGap, {LayoutBox::Of(coin), LayoutBox::Of(coins)}), LayoutBox::Of(okay)});

    Node* whole = panel.parent();
    auto* popup = whole->AddComponent<MilestonePopup>();
    popup->treeCoin = coins;
    popup->store = services.store;
    // The only answer is to take the reward: the dim and Back take it too.
    okay->onClick.Subscribe([popup] { popup->ClickOnOkayButton(); });
    ClosedBy(dialog, [popup] { popup->ClickOnOkayButton(); });
    // A warning that follows shows over it.
    if (Node* warning = popups.Find("WarningPopup")) {
        whole->SetSiblingIndex(warning->GetSiblingIndex());
    }
    return popup;
}

// The lift's rope reaches down to the cabin as it rides.
void FollowCabin(const ProductionChain& chain) {
    Node* rope = chain.ropeTranform;
    if (rope == nullptr || chain.elevator == nullptr || chain.elevator->targetCabin == nullptr) {
        Log::Get().error("The tree has no rope or no lift cabin; the rope stays where it was built");
        return;
    }
    auto* follow = rope->AddComponent<StoneRopeController>();
    follow->cabin = chain.elevator->targetCabin;
    follow->aboveCabin = kRopeAboveCabin;
}

// The remote table of the run: read as the scene starts, and again when a fetch lands during play.
// The configuration outlives the scene, so it is reached through the instance of the moment.
void ReadRemoteTable(BranchMilestone& milestones, GameManager& hub) {
    milestones.milestoneData = [] {
        RemoteConfigController* remote = RemoteConfigController::TryInstance();
        return remote != nullptr ? remote->branchMilestoneData : std::string();
    };
    BranchMilestone* table = &milestones;
    hub.onStart.Subscribe([table] {
        if (RemoteConfigController* remote = RemoteConfigController::TryInstance()) {
            remote->onFetched.Subscribe(*table, [table] {
                table->HandleData(table->milestoneData());
                table->HandleBranchMilestone(GameManager::Instance().BranchCount());
            });
        }
    });
}

}  // namespace

void BuildTreeRewards(Node& popups, const GameSceneServices& scene, const GameServices& services) {
    scene.milestones->mileStonePopup = BuildMilestonePopup(popups, services);
    FollowCabin(*scene.chain);
    ReadRemoteTable(*scene.milestones, *scene.hub);
}
