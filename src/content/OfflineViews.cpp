/*
 * Builds the popup that pays out what the tree earned while the player was away, and joins it to
 * its controller. The controller gets the texts, the coin pool, the counter the coins fly to and
 * the services as plain pointers; the buttons then call back into it. The scene's coins, the
 * header with its fruit counter and the warning popup have to exist before this runs, because each
 * is looked up once, during the build.
 */
#include <string>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/OfflinePopup.h"

namespace {

// The coins land on the fruit counter's icon.
constexpr const char* kCoinTarget = "Header/FruitsCounter/FruitIcon";

constexpr Vec2 kFruitIcon{110.0f, 110.0f};
// Room for the longest amounts, such as 999.99aa.
constexpr Vec2 kAmountSize{420.0f, 130.0f};
constexpr float kAmountFont = 72.0f;
constexpr Vec2 kSmallFruit{72.0f, 72.0f};
constexpr Vec2 kDoubleAmount{420.0f, 80.0f};
constexpr float kDoubleFont = 50.0f;
constexpr float kLineFont = 38.0f;

}  // namespace

void BuildOffline(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    DialogView dialog = Dialog(popups, "OfflinePopup", "Welcome Back!", Closing::ByAnswerOnly);
    Node& panel = *dialog.panel;
    Text* about = Body(panel, "About", "Your tree kept growing while you were away.", {700.0f, 110.0f}, kLineFont);

    Node* earned = ViewKit::Group(panel, "Earned", {}, {}, ViewKit::kCentre);
    Image* fruit = ViewKit::Sprite(*earned, "FruitIcon", "fruit_icon", kFruitIcon);
    // The text starts empty, so the row is laid out from the fixed kAmountSize and not from the
    // words shown.
    Text* single = ViewKit::OutlinedLabel(*earned, "OfflineCash", "", kAmountSize, kAmountFont, TextAlignment::Left);
    // The group is made without a size; Fit gives it the row's, and that has to happen before the
    // dialog's Arrange places the group.
    LayoutBox::Row(kItemGap, {LayoutBox::Of(fruit), LayoutBox::Of(single)}).Fit(*earned);
    Button* collect = ViewKit::PushButton(panel, "CollectButton", "ui/button_green", kWideButton, "Collect");

    Text* line = Body(panel, "DoubleLine", "Or watch a video and take double:", {700.0f, 60.0f}, kLineFont);
    Node* offer = ViewKit::Group(panel, "DoubleOffer", {}, {}, ViewKit::kCentre);
    Image* smallFruit = ViewKit::Sprite(*offer, "FruitIcon", "fruit_icon", kSmallFruit);
    Text* doubled = ViewKit::Label(*offer, "RewardedCash", "", kDoubleAmount, kDoubleFont, Palette::kLeaf,
                                   TextAlignment::Left);
    LayoutBox::Row(kItemGap, {LayoutBox::Of(smallFruit), LayoutBox::Of(doubled)}).Fit(*offer);
    Button* free = ViewKit::PushButton(panel, "GetFreeButton", "ui/button_blue", kWideButton, "Collect x2");
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Of(about).FillWidth(), LayoutBox::Of(*earned), LayoutBox::Of(collect),
             LayoutBox::Gap(kGroupGap), LayoutBox::Of(line).FillWidth(), LayoutBox::Of(*offer), LayoutBox::Of(free)});

    // On a node that is always shown, so that it starts and hears the returns while the popup is closed.
    auto* popup = root.AddChild("OfflineEarnings")->AddComponent<OfflinePopup>();
    scene.offline = popup;
    popup->config = services.configuration;
    popup->store = services.store;
    popup->clock = services.clock;
    popup->popup = panel.parent();
    popup->offlineCash = single;
    popup->rewardedCash = doubled;
    popup->coinItemPool = scene.coins;
    // The path is resolved from root a single time. If the header is built later or its nodes are
    // renamed, the target stays null and the error below is logged, but the popup is still built
    // and wired.
    popup->targetCoinLabel = root.FindPath(kCoinTarget);
    if (popup->targetCoinLabel == nullptr) {
        Log::Get().error("The offline earnings have no counter to fly to: no \"{0}\"", kCoinTarget);
    }
    popup->GetFreeButton = free->node();

    // Every way out takes the single amount: closing never throws the earnings away.
    collect->onClick.Subscribe([popup] { popup->Close(1); });
    // No factor is passed here, unlike the Close(1) handlers: GetItFree takes over, and the popup
    // is not closed by this click handler itself.
    free->onClick.Subscribe([popup] { popup->GetItFree(); });
    ClosedBy(dialog, [popup] { popup->Close(1); });

    // Under the warning line, which may answer the doubled collect.
    if (Node* warning = popups.FindPath("WarningPopup")) {
        // Taking the warning's place among the siblings puts this dialog just before it in drawing
        // order. Without a WarningPopup under popups the dialog stays where Dialog added it.
        panel.parent()->SetSiblingIndex(warning->GetSiblingIndex());
    }
}
