/*
 * Builds the spin wheel screen and the popup that shows a big prize, and connects them to the
 * footer button and the fruit counter. The wheel's prizes, pictures and divisors are parallel
 * tables joined by slot number, so a change to one usually means a change to the others. While the
 * slots are built, the labels that the screen prices are handed to it, and the rest keep their
 * fixed text. BuildSpin makes both dialogs first, then places them in the popup order and looks up
 * the nodes they use in the rest of the scene. Those nodes must exist by then.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
#include "shell/SoundManager.h"
#include "world/BigPrizePopup.h"
#include "world/SpinWheel.h"
#include "world/SpinWheelScreenController.h"

namespace {

// Both paths are looked up from the scene's root, so renaming a node on the way breaks them;
// BuildSpin logs a path that fails.
constexpr const char* kSpinButtonPath = "Footer/SpinButton";
constexpr const char* kFruitCounterIcon = "Header/FruitsCounter/FruitIcon";

// The designers' wheel: slot 2 pays branch fruit and slot 6 crystals, both priced by the screen,
// and every odd slot fruit divided from the branch price by its divisor.
const std::vector<Prize> kSlots = {
    {PrizeType::BOOST, 2.0},  {PrizeType::FRUIT, 0.0},    {PrizeType::FRUIT, 0.0},        {PrizeType::FRUIT, 0.0},
    {PrizeType::TREECOIN, 4.0}, {PrizeType::FRUIT, 0.0}, {PrizeType::HONEYCRYSTAL, 0.0}, {PrizeType::FRUIT, 0.0},
};
// One divisor per odd slot, in the order 1, 3, 5, 7, the same order in which BuildWheel collects
// their labels. With a branch price of 1000 the slots pay 100, 250, 200 and 500.
const std::vector<int> kOddSlotDivisors = {10, 4, 5, 2};
constexpr float kFullTurns = 5.0f;
constexpr float kTurnSeconds = 4.0f;
const std::vector<Ease> kTurnCurves = {Ease::OutCubic, Ease::OutQuad, Ease::OutCirc, Ease::OutSine};

// The wheel's picture, its pointer and the sparkle around it.
constexpr Vec2 kWheelArea{720.0f, 760.0f};
constexpr Vec2 kWheelSize{680.0f, 680.0f};
constexpr Vec2 kPointerSize{90.0f, 115.0f};
constexpr Vec2 kSparkleSize{740.0f, 740.0f};
// A slot's icon and label stand on its middle line, the label nearer the rim.
constexpr float kSlotRadius = 200.0f;
// Tall enough for the label, the gap and the icon: 64 + 8 + 76 makes 148 of the 200 units.
constexpr Vec2 kSlotSize{150.0f, 200.0f};
constexpr Vec2 kSlotIcon{76.0f, 76.0f};
constexpr Vec2 kSlotLabel{150.0f, 64.0f};
constexpr float kSlotLabelFont = 40.0f;
constexpr float kPi = 3.14159265358979f;

// The prize popup's pictures, in the order of its picture numbers.
const std::vector<const char*> kPrizePictures = {"tree_coin", "fruit", "boost_x2", "boost_x4", "boost_x10",
                                                 "honey_crystal"};
constexpr Vec2 kPrizePicture{220.0f, 220.0f};

// How one slot looks, kept apart from what it pays in kSlots.
struct SlotFace {
    const char* icon;
    // The label of a slot the screen does not price.
    const char* label;
};
// Row i belongs to prize i of kSlots. Slots 0 and 4 carry fixed labels that repeat their amounts,
// x2 and 4, so a new amount there needs a new label here.
const std::vector<SlotFace> kSlotFaces = {
    {"boost_x2", "x2"},  {"fruit_icon", ""}, {"fruit", ""},         {"fruit_icon", ""},
    {"tree_coin", "4"}, {"fruit_icon", ""}, {"honey_crystal", ""}, {"fruit_icon", ""},
};

// A slot's icon and label on the wheel, turned to read outwards from its middle line.
Text* Slot(Node& wheel, std::size_t index) {
    // The remainder keeps the lookup inside the table if there are ever more slots than faces;
    // with eight of both it changes nothing.
    const SlotFace& face = kSlotFaces[index % kSlotFaces.size()];
    // Slot 0 is at the top and the rest follow clockwise. Slot 2 of 8 comes to 2 * 360 / 8 = 90
    // degrees, where the sine is 1 and the cosine 0, so it stands 200 units right of the centre.
    float clockwise = static_cast<float>(index) * 360.0f / static_cast<float>(kSlots.size());
    float radians = clockwise * kPi / 180.0f;
    Node* slot = ViewKit::Group(wheel, "Slot" + std::to_string(index),
                                {kSlotRadius * std::sin(radians), kSlotRadius * std::cos(radians)}, kSlotSize,
                                ViewKit::kCentre);
    // Negative because a positive rotation turns counterclockwise, while the slots are counted
    // clockwise. Slot 2 is turned by -90, so its top points to the rim.
    slot->SetRotation(-clockwise);
    Text* label = ViewKit::OutlinedLabel(*slot, "Label", face.label, kSlotLabel, kSlotLabelFont);
    Image* icon = ViewKit::Sprite(*slot, "Icon", face.icon, kSlotIcon);
    // The label comes first in the column and so lies on the rim side of the icon.
    LayoutBox::Column(8.0f, {LayoutBox::Of(label), LayoutBox::Of(icon)}).Arrange(*slot);
    return label;
}

SpinWheel* BuildWheel(Node& panel, SpinWheelScreenController& screen, const GameServices& services) {
    Node* area = ViewKit::Group(panel, "WheelArea", {}, kWheelArea, ViewKit::kCentre);
    Image* sparkle = ViewKit::Sprite(*area, "Sparkle", "spin_sparkle", kSparkleSize);
    Image* picture = ViewKit::Sprite(*area, "Wheel", "spin_wheel", kWheelSize);
    Image* pointer = ViewKit::Sprite(*area, "Pointer", "spin_pointer", kPointerSize);
    // The pointer is a sibling of the wheel and not its child, so it stays still while the wheel
    // turns. The area is 80 units higher than the wheel, 40 of them above it, so the pointer, 115
    // high and held to the top edge, reaches 75 units over the wheel.
    LayoutBox::Overlay({LayoutBox::Of(sparkle), LayoutBox::Of(picture), LayoutBox::Of(pointer).Align(Edge::Top)})
        .Arrange(*area);
    sparkle->node()->SetActive(false);

    Node* wheelNode = picture->node();
    auto* wheel = wheelNode->AddComponent<SpinWheel>();
    wheel->prize = kSlots;
    wheel->animationCurves = kTurnCurves;
    wheel->multiplier = kFullTurns;
    wheel->duration = kTurnSeconds;
    // The node that turns is the component's own, and the slots added below are its children, so
    // they turn with it.
    wheel->wheel = wheelNode;
    wheel->Sparkle = sparkle->node();
    wheel->random = services.random;

    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        Text* label = Slot(*wheelNode, i);
        // Sorts the labels by who sets their text. Odd slots go to rewardText in rising order,
        // which lines up entry n with divisor n; slots 2 and 6 have fields of their own; slots 0
        // and 4 match no branch and keep the text of their face.
        if (i % 2 == 1) {
            screen.rewardText.push_back(label);
        } else if (i == static_cast<std::size_t>(SpinWheelScreenController::kBranchFruitSlot)) {
            screen.fruitText = label;
        } else if (i == static_cast<std::size_t>(SpinWheelScreenController::kCrystalSlot)) {
            screen._crystalreward = label;
        }
    }
    screen.devideVal = kOddSlotDivisors;
    return wheel;
}

// The spin button's two faces: "Free Spin", and "Spin" with the price in crystals.
Button* BuildSpinButton(Node& panel, SpinWheelScreenController& screen) {
    // Made without a caption, since the two faces below supply the text.
    Button* button = ViewKit::PushButton(panel, "SpinWheelButton", "ui/button_green", kWideButton);
    Node& face = *button->node();
    Text* free = ViewKit::OutlinedLabel(face, "FreeSpin", "Free Spin", {400.0f, 80.0f}, 48.0f);
    Node* paid = ViewKit::Group(face, "PaidSpin", {}, kWideButton, ViewKit::kCentre);
    Text* price = ViewKit::OutlinedLabel(*paid, "Price", "1", {110.0f, 80.0f}, 48.0f, TextAlignment::Left);
    Text* word = ViewKit::OutlinedLabel(*paid, "SpinWord", "Spin", {160.0f, 80.0f}, 48.0f, TextAlignment::Right);
    Image* crystal = ViewKit::Sprite(*paid, "Crystal", "honey_crystal", {72.0f, 72.0f});
    // Reads word, crystal, price, whatever the order in which they were made. The widths with two
    // gaps come to 160 + 72 + 110 + 2 * 14 = 370 units.
    LayoutBox::Row(14.0f, {LayoutBox::Of(word), LayoutBox::Of(crystal), LayoutBox::Of(price)})
        .Pad(kButtonFace)
        .Arrange(*paid);
    LayoutBox::Of(free).Pad(kButtonFace).Arrange(face);
    // The two faces lie over each other on the button. The screen gets both nodes so that it can
    // show the one that applies.
    screen.freeSpinText = free->node();
    screen.paidSpinText = paid;
    SpinWheelScreenController* controller = &screen;
    button->onClick.Subscribe([controller] { controller->ClickOnSpinWheel(); });
    return button;
}

SpinWheelScreenController* BuildSpinScreen(Node& popups, const GameServices& services) {
    DialogView dialog = Dialog(popups, "SpinWheelScreen", "Spin Wheel", Closing::ByButton);
    Node& panel = *dialog.panel;
    Node* whole = panel.parent();
    auto* screen = whole->AddComponent<SpinWheelScreenController>();
    screen->store = services.store;
    screen->clock = services.clock;
    // The screen gets the whole dialog and its panel separately, so the panel can slide while the
    // rest of the dialog stays in place.
    screen->spinScreen = whole;
    screen->slidingPanel = &panel;

    Text* caption = Body(panel, "SpinsMade", "Spins made", {260.0f, 60.0f}, 40.0f);
    // Right-aligned against a left-aligned number, so the two texts meet at the gap between them
    // and stay together as the count grows.
    caption->alignment = TextAlignment::Right;
    screen->spinCounterText =
        ViewKit::Label(panel, "SpinCount", "0", {160.0f, 60.0f}, 46.0f, Palette::kLeaf, TextAlignment::Left);
    screen->spinWheel = BuildWheel(panel, *screen, services);
    Text* info = Body(panel, "SpinInfo", "Every spin wins! Catch a toucan's basket for a free spin.",
                      {760.0f, 110.0f}, 36.0f);
    screen->Info = info->node();
    Button* spin = BuildSpinButton(panel, *screen);
    // Comes before the panel is shifted below, because the offset is added to the position the
    // panel has once it is laid out. The wheel goes in as its whole area, the parent of the
    // turning node, so that the pointer and sparkle count towards its size.
    Arrange(dialog, kScreenWidth,
            {LayoutBox::Row(kItemGap, {LayoutBox::Of(caption), LayoutBox::Of(screen->spinCounterText)}),
             LayoutBox::Of(*screen->spinWheel->node()->parent()), LayoutBox::Of(info).FillWidth(),
             LayoutBox::Of(spin)});
    // Waits beyond the top of the screen, to slide in from there.
    panel.SetLocalPosition(panel.localPosition() + SpinWheelScreenController::kAwayOffset);
    ClosedBy(dialog, [screen] { screen->ScreenDisable(); });
    return screen;
}

BigPrizePopup* BuildBigPrize(Node& popups) {
    DialogView dialog = Dialog(popups, "BigPrizePopup", "You Won!", Closing::ByButton);
    Node& panel = *dialog.panel;
    Node* whole = panel.parent();
    auto* popup = whole->AddComponent<BigPrizePopup>();
    popup->scaled = &panel;
    Node* pictures = ViewKit::Group(panel, "Pictures", {}, kPrizePicture, ViewKit::kCentre);
    // The pictures share one spot, and their order in priceViews is the picture number: index 3,
    // for example, is boost_x4. Inserting a picture in the middle would shift the numbers after
    // it.
    for (const char* picture : kPrizePictures) {
        Image* view = ViewKit::Sprite(*pictures, picture, picture, kPrizePicture);
        popup->priceViews.push_back(view->node());
    }
    popup->rewardText =
        ViewKit::Label(panel, "RewardText", "", {700.0f, 90.0f}, 60.0f, Palette::kLeaf, TextAlignment::Center);
    Text* note = Body(panel, "InventoryNote", "Find it in your boost inventory", {700.0f, 60.0f}, 36.0f);
    popup->inventory = note->node();
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Of(*pictures), LayoutBox::Of(popup->rewardText).FillWidth(),
             LayoutBox::Of(note).FillWidth()});
    // Closing goes through ResetScale, which works on the panel given as scaled above.
    ClosedBy(dialog, [popup] { popup->ResetScale(); });
    return popup;
}

}  // namespace

void BuildSpin(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    SpinWheelScreenController* screen = BuildSpinScreen(popups, services);
    screen->bigPrizePopup = BuildBigPrize(popups);
    scene.spin = screen;
    // Under the flying coins, which show the fruit it pays, and under the warning that answers its button.
    int below = static_cast<int>(popups.childCount());
    // Finds the lower of the two layers that must stay on top. With Coins at 5 and WarningPopup at
    // 7, below becomes 5.
    for (const char* over : {"Coins", "WarningPopup"}) {
        if (Node* layer = popups.FindPath(over)) {
            below = std::min(below, layer->GetSiblingIndex());
        }
    }
    // The screen goes in first and the prize right after it, so the prize covers the wheel. In the
    // example the screen takes 5, the prize 6, and Coins moves up to 7.
    screen->spinScreen->SetSiblingIndex(below);
    screen->bigPrizePopup->node()->SetSiblingIndex(below + 1);
    screen->Fruitparent = root.FindPath(kFruitCounterIcon);
    if (screen->Fruitparent == nullptr) {
        Log::Get().error("The wheel's fruit has no counter to fly to at {0}", kFruitCounterIcon);
    }

    Node* opener = root.FindPath(kSpinButtonPath);
    // A missing node and a node without a Button both end up as null, so one check covers the two
    // cases.
    Button* button = opener != nullptr ? opener->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        Log::Get().error("The spin wheel has no button to open it at {0}", kSpinButtonPath);
        // The screen is complete by now and stays reachable through scene.spin; it just lacks its
        // footer button.
        return;
    }
    button->onClick.Subscribe([screen] { screen->OpenScreen(); });
}
