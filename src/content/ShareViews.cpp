/*
 * Builds the share popup, the rate-us popup and a hidden coin field under the popup layer, and
 * connects them to the game scene. A dialog's controller sits on the panel's parent, the node of
 * the whole dialog, and the buttons reach it through pointers captured in their handlers. Opening
 * comes from outside: the footer's share button shows the share popup, and the hub's branch count
 * is passed to the rating. The footer and the hub must therefore exist before BuildShare runs.
 * Referral rewards are wired as a hook on the boost service, which calls back into the two reward
 * helpers here.
 */
#include <string>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "online/DynamiclinkController.h"
#include "online/Rating.h"
#include "online/ShareGame.h"
#include "online/ShareScreenController.h"
#include "online/TestingTreeCoin.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/BoostManager.h"
#include "shell/SoundManager.h"
#include "world/TreeController.h"

namespace {

// Looked up from the scene's root. Renaming either node in the footer breaks the lookup, which
// BuildShare logs as an error.
constexpr const char* kShareButtonPath = "Footer/ShareButton";
// The amounts are plain text, so changing what a referral pays does not change this line.
constexpr const char* kInvite =
    "Share your link: a friend who starts playing through it gets a 10X boost, and you get 15 tree coins.";
constexpr const char* kRatingAsk =
    "Enjoying Quillfern? A rating helps more players find the game, and every player plants trees.";

// Finds the tree at the time of the call, so it can be handed out as a plain function with no
// scene captured. Without a tree controller it does nothing.
void AddTreeReward(float trees) {
    if (TreeController* tree = TreeController::TryInstance()) {
        tree->UpdateTree(trees);
    }
}

// Looks up the boost manager when called, as AddTreeReward does with the tree, and does nothing if
// there is none.
void AddBoost(float hours, int effectiveness) {
    if (BoostManager* boosts = BoostManager::TryInstance()) {
        boosts->AddBoost(hours, effectiveness);
    }
}

// Dialogs that a warning may answer stay under the warning line.
void BelowWarning(Node& popups, Node& dialog) {
    // Meant for a dialog just added behind the warning in the child order. Taking the warning's
    // index, say 4, moves the warning to 5, where it is drawn over the dialog. With no warning in
    // the layer the order stays as it was.
    if (Node* warning = popups.FindPath("WarningPopup")) {
        dialog.SetSiblingIndex(warning->GetSiblingIndex());
    }
}

ShareScreenController* BuildSharePopup(Node& popups, const GameServices& services) {
    DialogView dialog = Dialog(popups, "SharePopup", "Share & Earn", Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* share = panel.parent()->AddComponent<ShareScreenController>();
    share->store = services.store;

    Node* header = ViewKit::Group(panel, "Header", {}, {}, ViewKit::kCentre);
    Text* planted = ViewKit::Label(*header, "Planted", "You\u2019ve Planted", {320.0f, 80.0f}, 40.0f, Palette::kBark,
                                   TextAlignment::Right);
    share->realTreePlantedText = ViewKit::Label(*header, "RealTreePlanted", "0", {110.0f, 80.0f}, 56.0f,
                                                Palette::kLeaf);
    Text* trees = ViewKit::Label(*header, "RealTrees", "<b>REAL</b> Trees", {250.0f, 80.0f}, 40.0f, Palette::kBark,
                                 TextAlignment::Left);
    // The header is created without a size, so its row is fitted first; Arrange below then stacks
    // it as one box. The coins row is handled the same way.
    LayoutBox::Row(kItemGap, {LayoutBox::Of(planted), LayoutBox::Of(share->realTreePlantedText), LayoutBox::Of(trees)})
        .Fit(*header);
    share->Header = header;

    Node* coins = ViewKit::Group(panel, "TreeCoins", {}, {}, ViewKit::kCentre);
    Image* coin = ViewKit::Sprite(*coins, "Coin", "tree_coin", {96.0f, 96.0f});
    share->treeCoinText = ViewKit::Label(*coins, "TreeCoinText", "0", {260.0f, 90.0f}, 64.0f, Palette::kBark,
                                         TextAlignment::Left);
    LayoutBox::Row(kItemGap, {LayoutBox::Of(coin), LayoutBox::Of(share->treeCoinText)}).Fit(*coins);

    Text* invite = Body(panel, "Invite", kInvite, {760.0f, 150.0f}, 38.0f);
    Button* send = ViewKit::PushButton(panel, "ShareLinkButton", "ui/button_green", kWideButton, "Share");
    Button* copy = ViewKit::PushButton(panel, "CopyLinkButton", "ui/button_blue", kLinkButton, "Copy Link");
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Of(*header), LayoutBox::Of(*coins), LayoutBox::Of(invite), LayoutBox::Of(send),
             LayoutBox::Of(copy)});

    auto* sharer = send->node()->AddComponent<ShareGame>();
    // The tap is tracked before the share starts, so the event does not depend on how sharing
    // goes.
    send->onClick.Subscribe([share, sharer] {
        share->TrackShareButtonEvent();
        sharer->ShareGameLink();
    });
    copy->onClick.Subscribe([share] { share->ClickOnCopyLink(); });
    ClosedBy(dialog, [share] { share->ClosePopup(); });
    // Done once the dialog is complete; it changes the dialog's place among the popups and nothing
    // inside it.
    BelowWarning(popups, *panel.parent());
    return share;
}

void BuildRating(Node& popups, GameSceneServices& scene, const GameServices& services) {
    DialogView dialog = Dialog(popups, "RateUsPopup", "Rate Us", Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* rating = panel.parent()->AddComponent<Rating>();
    rating->popup = panel.parent();
    rating->system = services.system;
    // The backend may be null, and the address is then left empty instead of being read through
    // it.
    rating->androidAppURL = services.backend != nullptr ? services.backend->Links().GamePageUrl() : "";
    Image* tree = ViewKit::Sprite(panel, "Tree", "real_tree", {220.0f, 220.0f});
    Text* ask = Body(panel, "Ask", kRatingAsk, {740.0f, 160.0f}, 38.0f);
    Button* rate = ViewKit::PushButton(panel, "RateButton", "ui/button_green", kWideButton, "Rate");
    Button* later = ViewKit::PushButton(panel, "LaterButton", "ui/button_grey", kLinkButton, "Later");
    Arrange(dialog, kDialogWidth, {LayoutBox::Of(tree), LayoutBox::Of(ask), LayoutBox::Of(rate), LayoutBox::Of(later)});
    rate->onClick.Subscribe([rating] { rating->Rate(); });
    // The Later button and the dialog's own closing both go through Close, so the two ways out
    // behave alike.
    later->onClick.Subscribe([rating] { rating->Close(); });
    ClosedBy(dialog, [rating] { rating->Close(); });
    // The hub is used without a check, so it must be set in the scene services by now. The handler
    // keeps a bare pointer to the rating, which has to live as long as the hub can raise this
    // event.
    scene.hub->onBranchCountChange.Subscribe([rating](int count) { rating->OnBranchCountChange(count); });
}

// The developers' field: never shown to players; scripted sessions fill it through a developer command.
void BuildTestingTreeCoin(Node& popups) {
    Node* holder = ViewKit::Group(popups, "TestingTreeCoin", {}, {600.0f, 100.0f}, ViewKit::kCentre);
    auto* testing = holder->AddComponent<TestingTreeCoin>();
    Image* field = ViewKit::Sprite(*holder, "TreeCoinField", "ui/panel_inner", {0.0f, 0.0f}, {600.0f, 100.0f});
    testing->treeCoinField = field->node()->AddComponent<InputField>();
    testing->treeCoinField->placeholder = "Tree coins";
    testing->updateTree = AddTreeReward;
    // Hidden last, when the field and its reward function are already in place.
    holder->SetActive(false);
}

}  // namespace

void BuildShare(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    ShareScreenController* share = BuildSharePopup(popups, services);
    BuildRating(popups, scene, services);
    BuildTestingTreeCoin(popups);

    Node* footerShare = root.FindPath(kShareButtonPath);
    // A missing footer button is logged and not fatal: the popup stays built, and the referral
    // hook below is still installed.
    if (footerShare == nullptr || footerShare->GetComponent<Button>() == nullptr) {
        Log::Get().error("The share popup has no button: no \"{0}\"", kShareButtonPath);
    } else {
        footerShare->GetComponent<Button>()->onClick.Subscribe([share] { share->ShowPopup(); });
    }

    // The referral's rewards reach the boost service and the tree counter of this scene.
    if (scene.boosts != nullptr) {
        // Runs when the boost service calls it, not now. The two reward functions are set before
        // the claim, since the claim is what needs them. Setting them again on a later call does
        // no harm, as they are the same functions.
        scene.boosts->claimReferralRewards = [] {
            DynamiclinkController& links = DynamiclinkController::Instance();
            links.addBoost = AddBoost;
            links.updateTree = AddTreeReward;
            links.ClaimReferralRewards();
        };
    }
}
