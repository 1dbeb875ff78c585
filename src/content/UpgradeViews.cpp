/*
 * Builds the three upgrade dialogs and the fairy overview and connects their buttons to the popup
 * components. One template makes the dialogs for branch, lift and silo, which differ in popup
 * type, title and figures. The row builders create nodes, store them in the popup's fields and
 * return layout boxes, which a single Arrange per dialog then places from top to bottom. The lift
 * and silo are copied from the scene's chain at build time, so they have to be set there
 * beforehand.
 */
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "content/ButtonLooks.h"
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
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "production/ProductionChain.h"
#include "rewards/ButtonEnableDisable.h"
#include "shell/SoundManager.h"
#include "upgrades/ElevatorPopup.h"
#include "upgrades/KitchenPopup.h"
#include "upgrades/OverviewItem.h"
#include "upgrades/OverviewPopup.h"
#include "upgrades/RestaurantPopup.h"

namespace {

// Looked up from the scene's root, so the footer and its button have to be built before the
// overview.
constexpr const char* kOverviewButtonPath = "Footer/OverviewButton";
constexpr const char* kEnabledLook = "ui/button_green";
constexpr const char* kStepLook = "ui/button_blue";
constexpr const char* kChosenStepLook = "ui/button_orange";

// The room inside a full-screen panel, between its frame's insets.
constexpr float kInnerWidth = kScreenWidth - 2.0f * kPanelInset;

constexpr float kLevelFont = 52.0f;
constexpr Vec2 kLevelSize{500.0f, 84.0f};
// The milestone bar with the crystals it pays at its end.
constexpr Vec2 kBarSize{560.0f, 52.0f};
constexpr Vec2 kCrystalSize{60.0f, 60.0f};
constexpr Vec2 kBonusSize{120.0f, 56.0f};
constexpr float kBonusFont = 40.0f;
constexpr Vec2 kMilestoneLine{760.0f, 56.0f};
constexpr float kMilestoneFont = 34.0f;

// A figure's row: its name, its value now and the gain of the chosen step.
constexpr Vec2 kFigureName{340.0f, 54.0f};
constexpr Vec2 kFigureValue{210.0f, 54.0f};
constexpr float kFigureFont = 36.0f;
constexpr float kFigureSpacing = 10.0f;

constexpr Vec2 kStepButton{170.0f, 96.0f};
constexpr float kStepFont = 40.0f;
// The upgrade button carries the step, the fruit icon and the price on its face.
constexpr Vec2 kUpgradeButton{700.0f, 120.0f};
constexpr Vec2 kStepLabel{250.0f, 64.0f};
constexpr Vec2 kFruitIcon{64.0f, 64.0f};
constexpr Vec2 kPriceLabel{250.0f, 64.0f};
constexpr float kUpgradeFont = 44.0f;

// One row of the fairy overview, and the part of the list the overview shows at once.
constexpr Vec2 kRowSize{kInnerWidth, 200.0f};
// The 48 is twice the side padding of 24 that BuildOverviewRow uses, so the two change together.
// In height, the title's 44, this 130 and twice the padding of 10 make 194, which fits the row's
// 200.
constexpr Vec2 kRowFace{kInnerWidth - 48.0f, 130.0f};
constexpr Vec2 kRowTitle{kInnerWidth - 48.0f, 44.0f};
constexpr Vec2 kAvatarSize{110.0f, 110.0f};
constexpr Vec2 kSkillSize{96.0f, 96.0f};
constexpr Vec2 kRowText{400.0f, 44.0f};
constexpr Vec2 kPerformanceSize{170.0f, 40.0f};
constexpr float kRowFont = 30.0f;
constexpr float kListSpacing = 14.0f;
constexpr int kRowsInView = 4;
// Four times 200 + 14 gives 856, so the view ends exactly where a fifth row would begin.
constexpr Vec2 kListView{kInnerWidth, kRowsInView * (kRowSize.y + kListSpacing)};
constexpr Vec2 kTopMiddle{0.5f, 1.0f};
constexpr Vec2 kTotalLine{kInnerWidth, 56.0f};

// What one popup calls its figures, in the order it writes them.
struct FigureRow {
    const char* name;
    // These are addresses of the popup's own pointer fields. The texts don't exist yet when the
    // list is made; FigureTable creates them and stores them through these addresses, so the popup
    // has to exist first.
    Text** current;
    Text** next;
};

Text* Left(Node& parent, const std::string& name, const std::string& text, Vec2 size, float font) {
    return ViewKit::Label(parent, name, text, size, font, Palette::kBark, TextAlignment::Left);
}

// The panel rows every upgrade popup has above its figures: the level and the milestone bar.
std::vector<LayoutBox> LevelRows(Node& panel, UpgradePopup& popup) {
    popup.currentLevel = ViewKit::OutlinedLabel(panel, "CurrentLevel", "Level 1", kLevelSize, kLevelFont);

    Image* frame = ViewKit::Sprite(panel, "MilestoneBar", "ui/progress_frame", kBarSize);
    // Created before the current fill, so it is drawn beneath it: the paler bar shows only where
    // it reaches past the solid one.
    popup.nextLevelFill = ViewKit::Sprite(*frame->node(), "NextLevelFill", "ui/progress_fill", kBarSize);
    popup.nextLevelFill->color = {1.0f, 1.0f, 1.0f, 0.45f};
    popup.currentLevelFill = ViewKit::Sprite(*frame->node(), "CurrentLevelFill", "ui/progress_fill", kBarSize);
    Image* crystal = ViewKit::Sprite(panel, "BonusCrystal", "honey_crystal", kCrystalSize);
    popup.bonusCrystal = crystal->node();
    popup.bonusDiamond = ViewKit::Label(panel, "BonusDiamond", "", kBonusSize, kBonusFont, Palette::kLeaf,
                                        TextAlignment::Left);
    popup.nextLevel = Body(panel, "NextLevel", "", kMilestoneLine, kMilestoneFont);

    // Both fills stretch over the same area of the frame, so their lengths can be compared
    // directly.
    LayoutBox bar = LayoutBox::Of(frame).Holding(
        LayoutBox::Overlay({LayoutBox::Of(popup.nextLevelFill).Fill(), LayoutBox::Of(popup.currentLevelFill).Fill()}));
    return {LayoutBox::Of(popup.currentLevel),
            LayoutBox::Row(kItemGap, {bar, LayoutBox::Of(crystal), LayoutBox::Of(popup.bonusDiamond)}),
            LayoutBox::Of(popup.nextLevel).FillWidth()};
}

// The figures' table: a row per figure with its name, its value and its gain.
LayoutBox FigureTable(Node& panel, const std::vector<FigureRow>& figures) {
    std::vector<LayoutBox> rows;
    for (const FigureRow& figure : figures) {
        std::string name = figure.name;
        // Node names are made from the figure's name without its spaces: "Walking Speed" gives
        // "CurrentWalkingSpeed" and "NextWalkingSpeed". Two figures in one popup whose names
        // differ only in spaces would end up with equal node names.
        std::string key;
        for (char c : name) {
            if (c != ' ') {
                key += c;
            }
        }
        Text* label = Left(panel, key + "Name", name, kFigureName, kFigureFont);
        *figure.current = ViewKit::Label(panel, "Current" + key, "", kFigureValue, kFigureFont, Palette::kBark,
                                         TextAlignment::Right);
        *figure.next = ViewKit::Label(panel, "Next" + key, "", kFigureValue, kFigureFont, Palette::kLeaf,
                                      TextAlignment::Right);
        // The name takes the width left over, while the value and gain keep their fixed 210 each,
        // so the numbers line up in columns from row to row.
        rows.push_back(LayoutBox::Row(kItemGap, {LayoutBox::Of(label).FillWidth(), LayoutBox::Of(*figure.current),
                                                 LayoutBox::Of(*figure.next)}));
    }
    return LayoutBox::Column(kFigureSpacing, std::move(rows)).FillWidth();
}

// The four step selectors, and the upgrade button with the step and its price on its face.
std::vector<LayoutBox> BuyRows(Node& panel, UpgradePopup& popup) {
    popup.enableSprite = kStepLook;
    popup.selectButton = kChosenStepLook;
    // Both arrays are read with the index of kSteps and need an entry for each step, in the same
    // order. A step added there without a label and a name here would read past their ends.
    const char* labels[] = {"x1", "x10", "x50", "Max"};
    const char* names[] = {"Step1", "Step10", "Step50", "StepMax"};
    std::vector<LayoutBox> selectors;
    for (std::size_t i = 0; i < UpgradePopup::kSteps.size(); ++i) {
        Button* selector = ViewKit::PushButton(panel, names[i], kStepLook, kStepButton, labels[i], kStepFont);
        popup.selection[i] = selector->node()->GetComponent<Image>();
        // The handler keeps copies of the step and the popup's pointer, because the loop's
        // variables are gone by the time a click arrives.
        int value = UpgradePopup::kSteps[i];
        UpgradePopup* owner = &popup;
        selector->onClick.Subscribe([owner, value] { owner->SelectUpgradeStep(value); });
        selectors.push_back(LayoutBox::Of(selector));
    }
    // Called after the loop, when the popup holds both looks and all the selector images.
    popup.ResetButton(0);

    Button* upgrade = ViewKit::PushButton(panel, "UpgradeButton", kEnabledLook, kUpgradeButton);
    Node& face = *upgrade->node();
    popup.levelNumber = ViewKit::OutlinedLabel(face, "LevelNumber", "+1 Level", kStepLabel, kUpgradeFont);
    Image* fruit = ViewKit::Sprite(face, "FruitIcon", "fruit_icon", kFruitIcon);
    popup.upgradePrice =
        ViewKit::OutlinedLabel(face, "UpgradePrice", "0", kPriceLabel, kUpgradeFont, TextAlignment::Left);
    // The face is laid out here, inside the button's fixed size; the panel later sees the button
    // as one box. Label, icon and price take 250 + 64 + 250 = 564 of its 700, leaving 136 for the
    // gaps and the padding.
    LayoutBox::Row(kItemGap, {LayoutBox::Of(popup.levelNumber), LayoutBox::Of(fruit), LayoutBox::Of(popup.upgradePrice)})
        .Pad(kButtonFace)
        .Arrange(face);
    popup.upgradeButton = EnableDisableLooks(*upgrade, kEnabledLook, {popup.levelNumber, popup.upgradePrice});
    UpgradePopup* owner = &popup;
    upgrade->onClick.Subscribe([owner] { owner->Upgrade(); });

    return {LayoutBox::Row(kItemGap, std::move(selectors)), LayoutBox::Of(upgrade)};
}

// An upgrade popup's dialog: the level rows, the figures, the selectors and the button, closed
// through the popup so that it reports and forgets its station.
template <class Popup>
Popup* BuildUpgradePopup(Node& popups, const std::string& name, const std::string& title,
                         const std::function<std::vector<FigureRow>(Popup&)>& figures) {
    DialogView dialog = Dialog(popups, name, title, Closing::ByButton);
    Node& panel = *dialog.panel;
    // The outer node, not the panel, carries the popup component, and it is the one reordered
    // among the other popups below.
    Node* whole = panel.parent();
    auto* popup = whole->AddComponent<Popup>();
    popup->popup = whole;

    // The rows are collected in display order, and the builders also fill the popup's fields as
    // they run. The popup is therefore attached before this point and its figures are asked for
    // only afterwards.
    std::vector<LayoutBox> rows = LevelRows(panel, *popup);
    rows.push_back(LayoutBox::Gap(kGroupGap));
    rows.push_back(FigureTable(panel, figures(*popup)));
    rows.push_back(LayoutBox::Gap(kGroupGap));
    // The loop keeps the returned vector alive until it ends, so its boxes can be moved out one by
    // one.
    for (LayoutBox& row : BuyRows(panel, *popup)) {
        rows.push_back(std::move(row));
    }
    Arrange(dialog, kScreenWidth, std::move(rows));
    UpgradePopup* owner = popup;
    ClosedBy(dialog, [owner] { owner->Close(); });
    // Under the boost offer and the warning line over it, which answer a press without enough fruit.
    Node* offer = popups.FindPath("BoostPopup");
    // Taking the other popup's index pushes that popup one place up, so this dialog lands directly
    // beneath it. The boost offer is preferred because the warning lies over it. Either one has to
    // be built already to be found; with neither, the dialog keeps the place it was given.
    if (Node* above = offer != nullptr ? offer : popups.FindPath("WarningPopup")) {
        whole->SetSiblingIndex(above->GetSiblingIndex());
    }
    return popup;
}

// One row of the overview: the station's name over the fairy's face, or over an empty seat.
Node* BuildOverviewRow(Node& content) {
    Image* row = ViewKit::Sprite(content, "OverviewItem", "ui/panel_inner", kRowSize);
    Node& view = *row->node();
    auto* item = view.AddComponent<OverviewItem>();
    item->title = Left(view, "Title", "", kRowTitle, 34.0f);

    Node* assigned = ViewKit::Group(view, "AssignLayout", {}, kRowFace, ViewKit::kCentre);
    item->avatarImage = ViewKit::Sprite(*assigned, "Avatar", "fairy_junior", kAvatarSize);
    item->experience = ViewKit::OutlinedLabel(*assigned, "Experience", "", kRowText, kRowFont, TextAlignment::Left);
    item->effective = Left(*assigned, "Effective", "", kRowText, kRowFont);
    item->duration = Left(*assigned, "Duration", "", kRowText, kRowFont);
    item->skillImage = ViewKit::Sprite(*assigned, "Skill", "skills/upgrade_cost_enable", kSkillSize);
    item->performance = ViewKit::Label(*assigned, "Performance", "", kPerformanceSize, kRowFont, Palette::kLeaf);
    // The picture and the skill column keep their own widths and the three text lines share what
    // is left between them. This is arranged within the fixed face size, independently of the
    // outer column below.
    LayoutBox::Row(kItemGap, {LayoutBox::Of(item->avatarImage),
                              LayoutBox::Column(4.0f, {LayoutBox::Of(item->experience), LayoutBox::Of(item->effective),
                                                       LayoutBox::Of(item->duration)})
                                  .FillWidth(),
                              LayoutBox::Column(4.0f, {LayoutBox::Of(item->skillImage), LayoutBox::Of(item->performance)})})
        .Arrange(*assigned);

    Node* empty = ViewKit::Group(view, "UnassignLayout", {}, kRowFace, ViewKit::kCentre);
    Text* none = Body(*empty, "NoFairy", "No fairy works here yet", {kRowFace.x, 60.0f}, kRowFont);
    LayoutBox::Of(none).Arrange(*empty);

    // Neither layout is hidden here. They have the same size and are overlaid, so the row keeps
    // its height whichever one the item shows.
    item->assignLayout = assigned;
    item->unassignLayout = empty;
    LayoutBox::Column(0.0f, {LayoutBox::Of(item->title),
                             LayoutBox::Overlay({LayoutBox::Of(*assigned), LayoutBox::Of(*empty)})})
        .Pad(Padding::Sides(24.0f, 10.0f))
        .Arrange(view);
    return &view;
}

void BuildOverview(Node& root, Node& popups, const GameSceneServices& scene) {
    DialogView dialog = Dialog(popups, "OverviewPopup", "Fairies", Closing::ByButton);
    Node& panel = *dialog.panel;
    Node* whole = panel.parent();
    auto* overview = whole->AddComponent<OverviewPopup>();
    overview->overviewPopup = whole;
    // Without a chain both stations stay null, and the dialog is still built.
    overview->elevator = scene.chain != nullptr ? scene.chain->elevator : nullptr;
    overview->restaurant = scene.chain != nullptr ? scene.chain->restaurant : nullptr;
    overview->enableSprite = kEnabledLook;
    overview->disableSprite = kDisabledButton;

    Text* totalName = Left(panel, "TotalName", "All branches harvest", {480.0f, kTotalLine.y}, 38.0f);
    overview->totalExtractionText = ViewKit::Label(panel, "TotalExtraction", "0/s", {280.0f, kTotalLine.y}, 38.0f,
                                                   Palette::kLeaf, TextAlignment::Right);
    Node* list = ViewKit::Group(panel, "OverviewList", {}, kListView, ViewKit::kCentre);
    auto* scroll = list->AddComponent<ScrollArea>();
    // The content hangs by its top middle from the upper edge of the list, 856 / 2 = 428 above the
    // centre, so added rows extend it downwards.
    Node* content = ViewKit::Group(*list, "OverviewContent", {0.0f, kListView.y * 0.5f}, {}, kTopMiddle);
    scroll->content = content;
    overview->overviewContent = content;
    overview->overviewItemTemplate = Template([](Node& parent) { return BuildOverviewRow(parent); });

    // The button starts with the disabled look; the overview holds its image and both look names,
    // which it needs to change that.
    Button* activate = ViewKit::PushButton(panel, "ActivateAllButton", kDisabledButton, kWideButton, "Activate All");
    overview->activateButton = activate->node()->GetComponent<Image>();
    OverviewPopup* service = overview;
    activate->onClick.Subscribe([service] { service->ActiveAllManager(); });

    Arrange(dialog, kScreenWidth,
            {LayoutBox::Row(kItemGap, {LayoutBox::Of(totalName).FillWidth(), LayoutBox::Of(overview->totalExtractionText)}),
             LayoutBox::Of(*list), LayoutBox::Of(activate)});

    // The rows stack from the top of the list; rows on their way out take no room.
    overview->onListChange.Subscribe(*overview, [content] {
        // The column is rebuilt from the present children at every change, so no old positions are
        // carried over. Three rows take 3 * 200 + 2 * 14 = 628 and fit the view of 856, while five
        // take 1056 and have to scroll.
        std::vector<LayoutBox> rows;
        for (Node* row : content->children()) {
            if (!row->isDestroying()) {
                rows.push_back(LayoutBox::Of(*row));
            }
        }
        LayoutBox::Column(kListSpacing, std::move(rows)).Fit(*content, {kInnerWidth, 0.0f});
    });
    ClosedBy(dialog, [service] { service->Close(); });

    // The overview is fully wired by now, so a missing node or a node without a button costs only
    // this way of opening it, and the error is logged.
    Node* opener = root.FindPath(kOverviewButtonPath);
    Button* button = opener != nullptr ? opener->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        Log::Get().error("The fairy overview has no opener: no button \"{0}\"", kOverviewButtonPath);
        return;
    }
    button->onClick.Subscribe([service] { service->Show(); });
}

}  // namespace

void BuildUpgrades(Node& root, Node& popups, const GameSceneServices& scene) {
    // The order of the figures here is their order in the table from top to bottom. The returned
    // popup isn't kept, because no station is assigned to it here, unlike the lift and the silo
    // below.
    BuildUpgradePopup<KitchenPopup>(popups, "KitchenPopup", "Branch Upgrade", [](KitchenPopup& popup) {
        return std::vector<FigureRow>{{"Total Harvest", &popup.currentTotal, &popup.nextTotal},
                                      {"Weasels", &popup.currentTransporter, &popup.nextTransporter},
                                      {"Walking Speed", &popup.currentSpeed, &popup.nextSpeed},
                                      {"Harvest Speed", &popup.currentWorking, &popup.nextWorking},
                                      {"Load per Weasel", &popup.currentCapacity, &popup.nextCapacity}};
    });
    ElevatorPopup* lift = BuildUpgradePopup<ElevatorPopup>(
        popups, "ElevatorPopup", ElevatorPopup::kTitle, [](ElevatorPopup& popup) {
            return std::vector<FigureRow>{{"Load", &popup.currentLoad, &popup.nextLoad},
                                          {"Movement Speed", &popup.currentSpeed, &popup.nextSpeed},
                                          {"Loading Speed", &popup.currentLoading, &popup.nextLoading},
                                          {"Total Carried", &popup.currentTotal, &popup.nextTotal}};
        });
    RestaurantPopup* silo = BuildUpgradePopup<RestaurantPopup>(
        popups, "RestaurantPopup", "Magical Fruit Silo", [](RestaurantPopup& popup) {
            return std::vector<FigureRow>{{"Sellers", &popup.currentWaiter, &popup.nextWaiter},
                                          {"Walking Speed", &popup.currentSpeed, &popup.nextSpeed},
                                          {"Load per Seller", &popup.currentLoadPerWaiter, &popup.nextLoadPerWaiter},
                                          {"Loading Speed", &popup.currentLoading, &popup.nextLoading},
                                          {"Total Sold", &popup.currentTotal, &popup.nextTotal}};
        });
    // The path follows the names of the nodes within the dialog. If they change, the lift popup's
    // title is left unassigned and nothing is logged.
    if (Node* ribbon = lift->popup->FindPath("Panel/Ribbon/Title")) {
        lift->title = ribbon->GetComponent<Text>();
    }
    // The chain has one lift and one silo, so their popups can be tied to them once, at build
    // time.
    if (scene.chain != nullptr) {
        lift->elevatorController = scene.chain->elevator;
        silo->restaurantController = scene.chain->restaurant;
    }
    BuildOverview(root, popups, scene);
}
