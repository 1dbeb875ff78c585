/*
 * Builds the barrier over the next locked branch out of two sibling panels, the clouds and the
 * sleeping sloth, and ties both to the one BarrierController in the scene's services. Each builder
 * creates its nodes, arranges them once, stores pointers to them in the controller and sends the
 * presses to the controller's methods. The texts for prices and times start empty, and several
 * nodes start hidden, for the controller to fill and show. BuildBarrier sets the clock before it
 * builds the clouds, since the free reduction's cool-down takes it from the controller.
 */
#include <string>

#include "content/ButtonLooks.h"
#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/TreeParts.h"
#include "content/ViewKit.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "rewards/ButtonEnableDisable.h"
#include "rewards/GetItFreeButton.h"
#include "world/BarrierController.h"
#include "world/BranchMilestone.h"

namespace {

// The clouds are centred on this height, and the rain is placed from it.
constexpr float kHalfBranch = Layout::kBranchHeight * 0.5f;

// A free reduction opens again ten minutes after the last: about as long as the second clearing,
// so the short clearings are shortened once, while a press every ten minutes brings the hour and
// two-hour clearings down to between two fifths and a third of their length. Waiting and crystals
// keep their worth.
constexpr int kFreeReductionCooldownSeconds = 600;
// The cool-down is stored under this key; with another key, one already running would not be found
// again.
constexpr const char* kFreeReductionCooldownKey = "GetItFreeBarrier";

constexpr const char* kButtonSprite = "ui/button_green";
constexpr const char* kButtonPressedSprite = "ui/button_green_pressed";
constexpr const char* kFreeSprite = "ui/button_orange";

// The panels stand right of the trunk, over the first locked branch.
constexpr Vec2 kPanelPlace{600.0f, 0.0f};
constexpr Vec2 kPanelSize{480.0f, Layout::kBranchHeight};
constexpr Vec2 kSlothAt{960.0f, Layout::kWalkY - 10.0f};
constexpr Vec2 kSlothSize{200.0f, 200.0f};

// Stacked with their gap and the bottom padding, the fruit and crystal buttons need 116 + 10 + 116
// + 8 = 250 units of the panel's height.
constexpr Vec2 kWakeButton{260.0f, 116.0f};
constexpr Vec2 kCrystalButton = kWakeButton;
constexpr Vec2 kStartButton{280.0f, 96.0f};
// Skip and free stand in one row: 190 + 250 = 440, which leaves 40 of the panel's 480 units for
// the gap between them.
constexpr Vec2 kSkipButton{190.0f, 116.0f};
constexpr Vec2 kFreeButton{250.0f, 116.0f};
constexpr Vec2 kClearedButton{360.0f, 120.0f};
constexpr Vec2 kIcon{44.0f, 44.0f};
constexpr Vec2 kFillBar{440.0f, 40.0f};
constexpr float kTitleFont = 30.0f;
constexpr float kPriceFont = 34.0f;
constexpr float kHeadingFont = 36.0f;
constexpr float kRemainingFont = 44.0f;
constexpr float kLineSpacing = 10.0f;

// The height of a label of one line: the font's line with its outline.
constexpr float Line(float fontSize) { return fontSize * 1.5f; }

// A button with a title over a price beside its currency's icon.
struct PricedButton {
    Button* button = nullptr;
    Text* title = nullptr;
    Text* price = nullptr;
};

// Makes the button and lays out its face: the title on top, the icon and price in a row below. The
// price is left empty, so the caller must pass the returned text on to whatever fills it.
PricedButton PriceButton(Node& parent, const std::string& name, Vec2 size, const std::string& title,
                         const std::string& icon, const std::string& titleName, const std::string& priceName,
                         const std::string& sprite = kButtonSprite) {
    PricedButton made;
    made.button = ViewKit::PushButton(parent, name, sprite, size);
    Node& face = *made.button->node();
    // The width left between the face's paddings; a label wider than this would run over the
    // button's edge.
    float inner = size.x - kButtonFace.left - kButtonFace.right;
    made.title = ViewKit::OutlinedLabel(face, titleName, title, {inner, Line(kTitleFont)}, kTitleFont);
    Image* currency = ViewKit::Sprite(face, "Icon", icon, kIcon);
    // A whole gap is taken off here while the row below uses half of one, so icon, gap and price
    // together stay half a gap narrower than the face.
    made.price = ViewKit::OutlinedLabel(face, priceName, "", {inner - kIcon.x - kItemGap, Line(kPriceFont)}, kPriceFont);
    LayoutBox::Column(0.0f, {LayoutBox::Of(made.title),
                             LayoutBox::Row(kItemGap * 0.5f, {LayoutBox::Of(currency), LayoutBox::Of(made.price)})})
        .Pad(kButtonFace)
        .Arrange(face);
    return made;
}

// The button's picture, and its label's colour when given, in the enabled and the disabled look.
ButtonEnableDisable* Looks(Button& button, Text* label, const std::string& enabled = kButtonSprite) {
    // A null label is skipped there, so a caller may pass nullptr to have just the picture change.
    return EnableDisableLooks(button, enabled, {label});
}

// The sleeping sloth with its fruit button and, once the tree earns while idle, its crystal button.
void BuildSlothPanel(Node& barrier, BarrierController& controller) {
    Node* panel = ViewKit::Group(barrier, "BarrierEnabled", {}, {Layout::kWidth, Layout::kBranchHeight});
    Node* sloth = ViewKit::Figure(*panel, "Sloth", "sloth", "sleep", kSlothAt, kSlothSize);
    Node* buttons = ViewKit::Group(*panel, "SlothButtons", kPanelPlace, kPanelSize);

    PricedButton wake = PriceButton(*buttons, "UnlockCashButton", kWakeButton, "Wake Up", "fruit_icon",
                                    "KitchenTitleText", "KitchenPriceCashText");
    PricedButton crystal = PriceButton(*buttons, "UnlockButtonDiamond", kCrystalButton, "Wake Up", "honey_crystal",
                                       "DimondTitleText", "KitchenPriceDiamondText");
    // The crystal button comes above the fruit button once the tree earns while idle.
    LayoutBox::Column(kLineSpacing, {LayoutBox::Spring(), LayoutBox::Of(crystal.button), LayoutBox::Of(wake.button)})
        .Pad(Padding{0.0f, 0.0f, 0.0f, 8.0f})
        .Arrange(*buttons);
    // Hidden after the column is arranged, so its place above the fruit button is already set when
    // it is shown.
    crystal.button->node()->SetActive(false);

    controller.general.barrierEnabled = panel;
    controller.general.buttonEnableSprite = kButtonSprite;
    controller.general.buttonEnablePressSprite = kButtonPressedSprite;
    controller.sloth = sloth->GetComponent<Animator>();
    // The controller gets the Image on the button's node, not the Button; the press is wired
    // separately below.
    controller.enable.unlockCashButton = wake.button->node()->GetComponent<Image>();
    // No label is given: this look changes the button's picture and leaves the colours of title
    // and price alone.
    controller.enable.unlockCashLook = Looks(*wake.button, nullptr);
    controller.enable.kitchenTitleText = wake.title;
    controller.enable.kitchenPriceCashText = wake.price;
    controller.enable.unlockButtonDiamond = crystal.button->node()->GetComponent<Image>();
    controller.enable.dimondTitleText = crystal.title;
    controller.enable.kitchenPriceDiamondText = crystal.price;
    // The hint stands 40 units above the sloth's height: Layout::kWalkY - 10 + 200 + 40, or 230
    // above the walking line.
    controller.tutorial_1 = Hint(*panel, "Tutorial_1", {kSlothAt.x, kSlothAt.y + kSlothSize.y + 40.0f}, "Wake me!");

    // The handlers copy this pointer, not the controller, so the controller must still exist when
    // a button is pressed.
    BarrierController* rules = &controller;
    wake.button->onClick.Subscribe(controller, [rules] { rules->UnlockKitchenWithCoin(); });
    crystal.button->onClick.Subscribe(controller, [rules] { rules->UnlockKitchenWithDiamond(); });
}

// Before the clearing: its price and length, and the button that starts it.
void BuildLockedContent(Node& clouds, BarrierController& controller) {
    // Left active, unlike the other two faces, so this is the one seen when the clouds are first
    // shown.
    Node* content = ViewKit::Group(clouds, "LockedContent", kPanelPlace, kPanelSize);
    Text* title = ViewKit::OutlinedLabel(*content, "Title", "Clear The Clouds", {440.0f, Line(kHeadingFont)}, kHeadingFont);
    Image* fruit = ViewKit::Sprite(*content, "FruitIcon", "fruit_icon", kIcon);
    Text* price = ViewKit::OutlinedLabel(*content, "BarrierPriceText", "", {170.0f, Line(kPriceFont)}, kPriceFont,
                                         TextAlignment::Left);
    // "Clears in" and the duration meet in the middle.
    Text* clears = ViewKit::OutlinedLabel(*content, "ClearsIn", "Clears in", {200.0f, Line(kTitleFont)}, kTitleFont,
                                          TextAlignment::Right);
    // As wide as "Clears in", 200 units, so the seam between the two stays in the middle of the
    // row however short the duration is.
    Text* time = ViewKit::OutlinedLabel(*content, "ProcessTimeText", "", {200.0f, Line(kPriceFont)}, kPriceFont,
                                        TextAlignment::Left);
    Button* start = ViewKit::PushButton(*content, "UnlockButtonImage", kButtonSprite, kStartButton, "Start");
    LayoutBox::Column(kLineSpacing,
                      {LayoutBox::Of(title),
                       LayoutBox::Row(kItemGap * 0.5f, {LayoutBox::Of(fruit), LayoutBox::Of(price)}),
                       LayoutBox::Row(kItemGap * 0.5f, {LayoutBox::Of(clears), LayoutBox::Of(time)}),
                       LayoutBox::Of(start)})
        .Arrange(*content);

    controller.locked.lockedContent = content;
    controller.locked.barrierPriceText = price;
    controller.locked.processTimeText = time;
    // Relies on the caption being the button's child "Label"; the look turns it grey together with
    // the picture.
    controller.locked.unlockButtonImage = Looks(*start, start->node()->Find("Label")->GetComponent<Text>());
    BarrierController* rules = &controller;
    start->onClick.Subscribe(controller, [rules] { rules->StartProcess(); });
}

// While the clearing runs: the time left on a draining bar, the crystal skip and the free reduction
// behind its cool-down, which lives on the always-shown service so that it is restored at start.
void BuildProcessContent(Node& clouds, BarrierController& controller, const GameSceneServices& scene) {
    Node* content = ViewKit::Group(clouds, "ProcessContent", kPanelPlace, kPanelSize);
    Text* remaining = ViewKit::OutlinedLabel(*content, "RemainingText", "", {300.0f, Line(kRemainingFont)},
                                             kRemainingFont);
    Image* frame = ViewKit::Sprite(*content, "ProcessBar", "ui/progress_frame", kFillBar);
    // A child of the frame, so it moves along with it. At 440 - 16 = 424 by 40 - 14 = 26 units it
    // leaves the frame's edge visible around it.
    Image* fill = ViewKit::Sprite(*frame->node(), "ProcessFillBar", "ui/progress_fill", {},
                                  {kFillBar.x - 16.0f, kFillBar.y - 14.0f});

    PricedButton skip = PriceButton(*content, "UnlockBarrierWithDiamond", kSkipButton, "Skip", "honey_crystal", "Title",
                                    "DiamondText", "ui/button_blue");

    Button* free = ViewKit::PushButton(*content, "GetItFreeButton", kFreeSprite, kFreeButton);
    // The name matters: FreeClaimCooldown looks the caption up as "Label", and under another name
    // the cool-down would have no text to write to.
    Text* freeLabel = ViewKit::OutlinedLabel(*free->node(), "Label", GetItFreeButton::kReadyLabel,
                                             {210.0f, Line(kTitleFont)}, kTitleFont);
    // Goes to the controller and not to the look, so the look recolours the caption above it but
    // not this line.
    Text* reduce = ViewKit::OutlinedLabel(*free->node(), "ReduceTimeText", "", {210.0f, Line(kPriceFont)}, kPriceFont);
    LayoutBox::Column(0.0f, {LayoutBox::Of(freeLabel), LayoutBox::Of(reduce)}).Pad(kButtonFace).Arrange(*free->node());

    LayoutBox::Column(kLineSpacing, {LayoutBox::Of(remaining), LayoutBox::Of(frame),
                                     LayoutBox::Row(kItemGap, {LayoutBox::Of(skip.button), LayoutBox::Of(free)})})
        .Arrange(*content);
    // Hidden until the controller shows it. The cool-down made below therefore hangs on the
    // controller's node and not in here.
    content->SetActive(false);

    controller.process.processContent = content;
    controller.process.remainingText = remaining;
    controller.process.diamondText = skip.price;
    controller.process.reduceTimeText = reduce;
    controller.process.processFillBar = fill;
    controller.GetItFreeButton = free->node();
    BarrierController* rules = &controller;
    skip.button->onClick.Subscribe(controller, [rules] { rules->UnlockBarrierWithDiamond(); });

    // The orange picture has to be named, or the default would turn the button green whenever it
    // is enabled.
    ButtonEnableDisable* look = Looks(*free, freeLabel, kFreeSprite);
    FreeClaimCooldown(*controller.node(), "FreeReductionCooldown", *free, *look,
                      {kFreeReductionCooldownSeconds, kFreeReductionCooldownKey, [rules] { rules->ReduceBarrierPorcess(); }},
                      scene.hub->store, controller.clock);
}

// The clouds with their three faces; the rain falls behind them.
void BuildCloudPanel(Node& barrier, BarrierController& controller, const GameSceneServices& scene) {
    // The rain is a child of the barrier, not of the clouds, so hiding the clouds does not hide it
    // and the controller switches it by itself. It reaches from 200 below the branch's middle to
    // 80 above, within the clouds' 210 either way.
    Image* rain = ViewKit::Sprite(barrier, "Rain", "rain", {540.0f, kHalfBranch - 60.0f}, {1080.0f, 280.0f});
    rain->node()->SetActive(false);
    Node* clouds = ViewKit::Group(barrier, "BarrierDisable", {}, {Layout::kWidth, Layout::kBranchHeight});
    ViewKit::Sprite(*clouds, "Clouds", "barrier_clouds", {540.0f, kHalfBranch}, {1080.0f, 420.0f});
    BuildLockedContent(*clouds, controller);
    BuildProcessContent(*clouds, controller, scene);

    Node* cleared = ViewKit::Group(*clouds, "ClearedContent", kPanelPlace, kPanelSize);
    Button* tap = ViewKit::PushButton(*cleared, "Unlocked", kButtonSprite, kClearedButton, "Clear The Sky");
    LayoutBox::Column(0.0f, {LayoutBox::Of(tap)}).Arrange(*cleared);
    // Just the button is hidden; its group stays active, because controller.unlocked points at the
    // button and showing that alone must be enough.
    tap->node()->SetActive(false);
    // The faces keep their own active flags under the hidden clouds: once the clouds are shown,
    // the locked face appears and the other two stay hidden until they are switched on.
    clouds->SetActive(false);

    controller.general.barrierDisable = clouds;
    controller.general.rain = rain->node();
    controller.unlocked = tap->node();
    BarrierController* rules = &controller;
    tap->onClick.Subscribe(controller, [rules] { rules->UnlockBarrierFinal(); });
}

}  // namespace

// Needs scene.barrier, scene.hub and scene.milestones to be set beforehand. The services are
// const, but the objects they point to are filled here.
void BuildBarrier(Node& top, const GameSceneServices& scene) {
    BarrierController& controller = *scene.barrier;
    controller.config = scene.hub->configuration;
    // Searches the whole scene from its root. Without a scene or a DataManager the clock is null,
    // and that null is what the cool-down receives.
    auto* data = top.scene() != nullptr ? top.scene()->root().GetComponentInChildren<DataManager>() : nullptr;
    // Must come before BuildCloudPanel: the cool-down copies the pointer while it is built, so a
    // later change here would not reach it.
    controller.clock = data != nullptr ? data->clock : nullptr;

    Node* barrier = ViewKit::Group(top, "Barrier", {}, {Layout::kWidth, Layout::kBranchHeight});
    BuildCloudPanel(*barrier, controller, scene);
    BuildSlothPanel(*barrier, controller);

    Image* flag = ViewKit::Sprite(*barrier, "NextFlag", "milestone_flag", {560.0f, Layout::kWalkY + 40.0f}, {60.0f, 80.0f});
    // Hidden from the start and handed to the milestones, not to the barrier's controller.
    flag->node()->SetActive(false);
    scene.milestones->flag = flag->node();
    // Three crystals in a row at x = 600, 680 and 760; each is 54 wide, which leaves 26 units
    // between them.
    for (int i = 0; i < 3; ++i) {
        Image* marker = ViewKit::Sprite(*barrier, "CrystalReward" + std::to_string(i), "honey_crystal",
                                        {600.0f + 80.0f * static_cast<float>(i), 270.0f}, {54.0f, 54.0f});
        marker->node()->SetActive(false);
        // Appended from left to right, so the list's order matches the numbers in the names. A
        // second call would add three more.
        scene.hub->crystalRewards.push_back(marker->node());
    }
}
