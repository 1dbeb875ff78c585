#include <string>
#include <vector>

#include "content/ButtonLooks.h"
#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/TreeParts.h"
#include "content/ViewKit.h"
#include "hub/DataManager.h"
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
#include "production/RestaurantController.h"
#include "rewards/ButtonEnableDisable.h"
#include "rewards/GetItFreeButton.h"
#include "upgrades/ManagerItem.h"
#include "upgrades/ManagerPopup.h"
#include "upgrades/SellManagerPopup.h"

namespace {

// A free fairy is never a Junior, so it is worth several paid hires: one every four hours keeps it
// a gift for coming back rather than the usual way to staff the tree, and keeps the recruitment
// counters (which every free hire raises too) from running ahead of the player's income.
constexpr int kFreeFairyCooldownSeconds = 4 * 60 * 60;
constexpr const char* kFreeFairyCooldownKey = "GetItFreeFairy";

// The guided step of opening a branch's fairy seat.
constexpr int kSeatStep = 5;

constexpr const char* kEnabledLook = "ui/button_green";
constexpr const char* kNoIdleFairy = "No Idle Fairy";

// The list is as wide as a full screen's rows; a row is taller than the inner panel's two
// 60-unit corners.
constexpr float kListWidth = kScreenWidth - 2.0f * kPanelInset;
constexpr Vec2 kRowSize{kListWidth, 176.0f};
constexpr float kListSpacing = 14.0f;
// Two rows show at once; more scroll.
constexpr Vec2 kIdleView{kListWidth, 2.0f * kRowSize.y + kListSpacing};
constexpr Vec2 kTopMiddle{0.5f, 1.0f};
constexpr Vec2 kHeaderPicture{120.0f, 120.0f};

constexpr Vec2 kAvatar{120.0f, 120.0f};
constexpr Vec2 kSkill{84.0f, 84.0f};
constexpr Vec2 kRowButton{190.0f, 68.0f};
constexpr float kRowButtonFont = 30.0f;
constexpr Vec2 kRankSize{330.0f, 48.0f};
constexpr Vec2 kLineSize{330.0f, 36.0f};
constexpr float kRankFont = 32.0f;
constexpr float kLineFont = 28.0f;
// Between a row's lines of text, between its parts, and inside its left and right edges.
constexpr float kLineGap = 4.0f;
constexpr float kPartGap = 16.0f;
constexpr float kRowInset = 20.0f;

constexpr Vec2 kSaleAvatar{140.0f, 140.0f};
constexpr Vec2 kSaleSkill{100.0f, 100.0f};
constexpr Vec2 kSaleLine{380.0f, 42.0f};
constexpr Vec2 kSaleRank{380.0f, 60.0f};
constexpr float kSaleFont = 32.0f;


Button* RowButton(Node& parent, const std::string& name, const char* look, const char* label) {
    return ViewKit::PushButton(parent, name, look, kRowButton, label, kRowButtonFont);
}

// A group for one of the row's two button layouts, as tall as two buttons one above the other.
Node* ButtonColumn(Node& row, const std::string& name) {
    return ViewKit::Group(row, name, {}, {kRowButton.x, 2.0f * kRowButton.y + kItemGap}, ViewKit::kCentre);
}

// The group's box, with its buttons stacked in it in the order they were made.
LayoutBox StackOf(Node& group) {
    std::vector<LayoutBox> buttons;
    for (Node* button : group.children()) {
        buttons.push_back(LayoutBox::Of(*button));
    }
    return LayoutBox::Of(group).Holding(LayoutBox::Column(kItemGap, std::move(buttons)));
}

// One row of the fairy list: avatar, rank, duration and strength, the skill's picture, and the
// buttons of a working fairy (take out, fire the skill) over those of an idle one (assign, sell).
Node* BuildRow(Node& list) {
    Image* row = ViewKit::Sprite(list, "FairyRow", "ui/panel_inner", kRowSize);
    auto* item = row->node()->AddComponent<ManagerItem>();
    Node& face = *row->node();
    item->avatarImage = ViewKit::Sprite(face, "Avatar", "fairy_junior", kAvatar);
    Node* info = ViewKit::Group(face, "Info", {}, {kRankSize.x, kRankSize.y + 2.0f * (kLineSize.y + kLineGap)},
                                ViewKit::kCentre);
    item->experienceText = ViewKit::OutlinedLabel(*info, "Rank", "", kRankSize, kRankFont, TextAlignment::Left);
    item->durationText =
        ViewKit::Label(*info, "Duration", "", kLineSize, kLineFont, Palette::kBark, TextAlignment::Left);
    item->effectiveText =
        ViewKit::Label(*info, "Effect", "", kLineSize, kLineFont, Palette::kLeaf, TextAlignment::Left);
    item->skillImage = ViewKit::Sprite(face, "Skill", "skills/upgrade_cost_disable", kSkill);

    item->assignedLayout = ButtonColumn(face, "AssignedLayout");
    Button* takeOut = RowButton(*item->assignedLayout, "TakeOutButton", "ui/button_orange", "Take Out");
    Button* magic = RowButton(*item->assignedLayout, "SkillButton", "ui/button_blue", "Magic");
    item->unassignLayout = ButtonColumn(face, "UnassignLayout");
    Button* assign = RowButton(*item->unassignLayout, "AssignButton", kEnabledLook, "Assign");
    Button* sell = RowButton(*item->unassignLayout, "SellButton", "ui/button_orange", "Sell");

    LayoutBox texts = LayoutBox::Of(*info).Holding(LayoutBox::Column(
        kLineGap, {LayoutBox::Of(item->experienceText).FillWidth(), LayoutBox::Of(item->durationText).FillWidth(),
               LayoutBox::Of(item->effectiveText).FillWidth()}));
    LayoutBox::Row(kPartGap, {LayoutBox::Of(item->avatarImage), texts.FillWidth(), LayoutBox::Of(item->skillImage),
                           LayoutBox::Overlay({StackOf(*item->assignedLayout), StackOf(*item->unassignLayout)})})
        .Pad(Padding::Sides(kRowInset, 0.0f))
        .Arrange(face);

    takeOut->onClick.Subscribe(*item, [item] { item->Unassign(); });
    magic->onClick.Subscribe(*item, [item] { item->Activate(); });
    assign->onClick.Subscribe(*item, [item] { item->Assign(); });
    sell->onClick.Subscribe(*item, [item] { item->Sell(); });
    return row->node();
}

// A plain panel the width of a row with one line of text: the empty slot, the empty idle list.
Image* Placeholder(Node& parent, const std::string& name, const std::string& text, Text*& label) {
    Image* panel = ViewKit::Sprite(parent, name, "ui/panel_inner", kRowSize);
    label = Body(*panel->node(), "Text", text, {kRowSize.x - 80.0f, 60.0f}, 36.0f);
    LayoutBox::Of(label).Arrange(*panel->node());
    return panel;
}

// The hire button: "Hire", the price, and the currency's icon beside it.
Image* BuildHireButton(Node& panel, ManagerPopup& popup) {
    Button* button = ViewKit::PushButton(panel, "HireButton", kEnabledLook, kWideButton);
    Node& face = *button->node();
    Text* label = ViewKit::OutlinedLabel(face, "Label", "Hire", {150.0f, 70.0f}, 44.0f, TextAlignment::Right);
    Text* price = ViewKit::OutlinedLabel(face, "Price", "0", {220.0f, 70.0f}, 44.0f);
    Image* symbol = ViewKit::Sprite(face, "PriceSymbol", "fruit_icon", {60.0f, 60.0f});
    LayoutBox::Row(kItemGap, {LayoutBox::Of(label), LayoutBox::Of(price), LayoutBox::Of(symbol)})
        .Pad(kButtonFace)
        .Arrange(face);
    popup.hireManagerButton = button->node()->GetComponent<Image>();
    popup.managerPriceText = price;
    popup.priceSymbol = symbol;
    ManagerPopup* list = &popup;
    // The look never stops a press: the hire checks the price again.
    button->onClick.Subscribe([list] { list->HireManager(false); });
    return popup.hireManagerButton;
}

// The special hire: its line and its "Get It Free" button, whose cool-down lives on the service
// node, which is always shown, so that a running cool-down is restored at start.
Node* BuildSpecialHire(Node& panel, Node& service, ManagerPopup& popup, PreferenceStore* store, const Clock* clock) {
    Node* section = ViewKit::Group(panel, "HireSpecial", {}, {kListWidth, 0.0f}, ViewKit::kCentre);
    Text* line = Body(*section, "About", "A Senior Fairy Or Better, Free", {kListWidth, 50.0f}, 36.0f);
    Button* free = ViewKit::PushButton(*section, "GetFreeFairyButton", "ui/button_blue", kWideButton,
                                       GetItFreeButton::kReadyLabel);
    LayoutBox column = LayoutBox::Column(kItemGap, {LayoutBox::Of(line), LayoutBox::Of(free)});
    section->SetSize({kListWidth, column.MinimumSize().y});
    column.Arrange(*section);

    Text* label = free->node()->FindPath("Label")->GetComponent<Text>();
    ButtonEnableDisable* look = EnableDisableLooks(*free, "ui/button_blue", {label});
    ManagerPopup* list = &popup;
    FreeClaimCooldown(service, "FreeFairyCooldown", *free, *look,
                      {kFreeFairyCooldownSeconds, kFreeFairyCooldownKey, [list] { list->GetItFreeFairy(); }}, store,
                      clock);

    popup.getFreeFairyButton = free->node();
    popup.hireSpecialButton = section;
    return section;
}

// The fairy list: header picture, the working fairy's area, the idle list, the hire button and
// the special hire.
Node* BuildList(Node& popups, Node& service, ManagerPopup& popup, PreferenceStore* store, const Clock* clock) {
    DialogView dialog = Dialog(popups, "ManagerPopup", "Branch Fairy", Closing::ByButton);
    Node& panel = *dialog.panel;
    popup.targetPopup = panel.parent();
    popup.headerText = dialog.title;
    popup.topHeader = ViewKit::Sprite(panel, "TopHeader", "branch_box_full", kHeaderPicture);
    popup.headerSprites = {"branch_box_full", "lift_pulley", "silo"};

    Node* working = ViewKit::Group(panel, "AssignContent", {}, kRowSize, ViewKit::kCentre);
    popup.assignContent = working;
    popup.noFairyLabel = Placeholder(panel, "NoFairyLabel", "", popup.nofairyLableText)->node();

    Node* idle = ViewKit::Group(panel, "IdleList", {}, kIdleView, ViewKit::kCentre);
    auto* scroll = idle->AddComponent<ScrollArea>();
    Node* content = ViewKit::Group(*idle, "UnassignContent", {0.0f, kIdleView.y * 0.5f}, {kListWidth, 0.0f},
                                   kTopMiddle);
    scroll->content = content;
    popup.unassignContent = content;
    popup.unassignScroll = scroll;
    Text* emptyText = nullptr;
    Image* noIdle = Placeholder(*idle, "NoAvailableFairyBg", kNoIdleFairy, emptyText);
    LayoutBox::Column(0.0f, {LayoutBox::Of(noIdle), LayoutBox::Spring()}).Arrange(*idle);
    popup.NoAvailableFairyBg = noIdle->node();

    Image* hire = BuildHireButton(panel, popup);
    popup.enableSprite = kEnabledLook;
    popup.disableSprite = kDisabledButton;
    popup.fruitsSprite = "fruit_icon";
    popup.crystalSprite = "honey_crystal";
    // Above the hire button, pointing down at it.
    popup.tutorial_6 = Hint(*hire->node(), "Tutorial_6", {0.0f, kWideButton.y * 0.5f + 70.0f}, "Tap!");
    Node* special = BuildSpecialHire(panel, service, popup, store, clock);

    // The rows are stacked top down in their order, the idle list growing as long as its rows; the
    // panel holds the special hire only while it is offered, with no empty room before that.
    ManagerPopup* list = &popup;
    auto arrange = [dialog, working, content, scroll, idle, hire, special, list] {
        auto shownRows = [](Node& parent) {
            std::vector<LayoutBox> rows;
            for (Node* child : parent.children()) {
                if (child->activeSelf()) {
                    rows.push_back(LayoutBox::Of(*child));
                }
            }
            return LayoutBox::Column(kListSpacing, std::move(rows));
        };
        shownRows(*working).Arrange(*working);
        shownRows(*content).Fit(*content, {kListWidth, 0.0f});
        // From the top again: a list that shrank below the view's height would not move back itself.
        content->SetLocalPosition({0.0f, kIdleView.y * 0.5f});
        scroll->verticalNormalizedPosition = 1.0f;

        std::vector<LayoutBox> rows{LayoutBox::Of(list->topHeader),
                                    LayoutBox::Overlay({LayoutBox::Of(*working), LayoutBox::Of(*list->noFairyLabel)}),
                                    LayoutBox::Of(*idle), LayoutBox::Of(hire)};
        if (special->activeSelf()) {
            rows.push_back(LayoutBox::Of(*special));
        }
        // The backing fills the panel: left at the last size, it would hold the panel at least that big.
        dialog.backing->SetSize({});
        Arrange(dialog, kScreenWidth, std::move(rows));
    };
    arrange();
    popup.onListChange.Subscribe(*list, arrange);
    popup.managerItem = Template([](Node& parent) { return BuildRow(parent); });
    ClosedBy(dialog, [list] { list->Close(); });
    return panel.parent();
}

// The sale confirmation: the fairy, what it was bought for, and the two ways to sell it.
SellManagerPopup* BuildSale(Node& popups) {
    DialogView dialog = Dialog(popups, "SellManagerPopup", "Sell Fairy", Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* sale = panel.parent()->AddComponent<SellManagerPopup>();
    sale->popup = panel.parent();
    sale->avatarImage = ViewKit::Sprite(panel, "Avatar", "fairy_junior", kSaleAvatar);
    Node* info = ViewKit::Group(panel, "Info", {}, {kSaleLine.x, kSaleRank.y + 2.0f * (kSaleLine.y + kLineGap)},
                                ViewKit::kCentre);
    sale->experience = ViewKit::OutlinedLabel(*info, "Rank", "", kSaleRank, 40.0f, TextAlignment::Left);
    sale->duration = ViewKit::Label(*info, "Duration", "", kSaleLine, kSaleFont, Palette::kBark, TextAlignment::Left);
    sale->effective = ViewKit::Label(*info, "Effect", "", kSaleLine, kSaleFont, Palette::kLeaf, TextAlignment::Left);
    LayoutBox::Column(kLineGap, {LayoutBox::Of(sale->experience), LayoutBox::Of(sale->duration),
                             LayoutBox::Of(sale->effective)})
        .Arrange(*info);
    sale->skillIamge = ViewKit::Sprite(panel, "Skill", "skills/upgrade_cost_enable", kSaleSkill);

    Text* paid = Body(panel, "BoughtFor", "Bought For", {260.0f, 56.0f}, 38.0f);
    paid->alignment = TextAlignment::Right;
    sale->price = ViewKit::Label(panel, "Price", "0", {260.0f, 56.0f}, 44.0f, Palette::kBark, TextAlignment::Left);
    Button* half = ViewKit::PushButton(panel, "SellHalfButton", "ui/button_orange", kWideButton, "Sell For Half");
    Button* full = ViewKit::PushButton(panel, "SellFullButton", "ui/button_blue", kWideButton,
                                       "Full Price: Watch Video", 38.0f);
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Row(kItemGap, {LayoutBox::Of(sale->avatarImage), LayoutBox::Of(*info),
                                       LayoutBox::Of(sale->skillIamge)}),
             LayoutBox::Row(kItemGap, {LayoutBox::Of(paid), LayoutBox::Of(sale->price)}), LayoutBox::Of(half),
             LayoutBox::Of(full)});
    half->onClick.Subscribe(*sale, [sale] { sale->Sell(false); });
    full->onClick.Subscribe(*sale, [sale] { sale->Sell(true); });
    ClosedBy(dialog, [sale] { sale->Cancel(); });
    return sale;
}

// Opens the fairy list of a station from both its seat and the fairy sitting on it; the tap on
// the fairy keeps its own report too.
void OpenFromSeat(ManagerController& slot, const Object& owner, const std::function<void()>& open) {
    if (auto* seat = slot.node()->GetComponent<Button>()) {
        seat->onClick.Subscribe(owner, open);
    }
    if (Button* fairy = slot.targetManager ? slot.targetManager->GetComponent<Button>() : nullptr) {
        fairy->onClick.Subscribe(owner, open);
    }
}

}  // namespace

void OpenFairyListFromSeat(KitchenController& kitchen) {
    if (kitchen.managerController == nullptr) {
        return;
    }
    KitchenController* branch = &kitchen;
    OpenFromSeat(*kitchen.managerController, kitchen, [branch] {
        if (branch->tutorial_5 != nullptr && branch->tutorial_5->activeSelf()) {
            if (!GameManager::IsDoneTutorial(kSeatStep)) {
                GameManager::TutorialDone(kSeatStep);
            }
            branch->tutorial_5->SetActive(false);
        }
        if (ManagerPopup* list = ManagerPopup::TryInstance()) {
            list->Show(*branch);
        }
    });
}

void OpenFairyListFromSeat(ElevatorController& elevator) {
    if (elevator.managerController == nullptr) {
        return;
    }
    ElevatorController* lift = &elevator;
    OpenFromSeat(*elevator.managerController, elevator, [lift] {
        if (ManagerPopup* list = ManagerPopup::TryInstance()) {
            list->Show(*lift);
        }
    });
}

void OpenFairyListFromSeat(RestaurantController& restaurant) {
    if (restaurant.managerController == nullptr) {
        return;
    }
    RestaurantController* silo = &restaurant;
    OpenFromSeat(*restaurant.managerController, restaurant, [silo] {
        if (ManagerPopup* list = ManagerPopup::TryInstance()) {
            list->Show(*silo);
        }
    });
}

void BuildHiring(Node& root, Node& popups, GameSceneServices& scene) {
    Node* service = root.AddChild("FairyHiring");
    auto* popup = service->AddComponent<ManagerPopup>();
    auto* data = root.GetComponentInChildren<DataManager>();
    const Clock* clock = data != nullptr ? data->clock : nullptr;
    Node* list = BuildList(popups, *service, *popup, scene.hub->store, clock);
    SellManagerPopup* sale = BuildSale(popups);
    popup->sellManager = sale;

    // Under the boost popup, which answers a hire without enough fruit, and the warning line;
    // the sale confirmation over the list.
    Node* above = popups.Find("BoostPopup");
    if (above == nullptr) {
        above = popups.Find("WarningPopup");
    }
    if (above != nullptr) {
        list->SetSiblingIndex(above->GetSiblingIndex());
        sale->popup->SetSiblingIndex(above->GetSiblingIndex());
    }
}
