/*
 * Builds the popup that lists the stored boosts and ties it to the buttons and badges that lead to
 * it. BuildInventory creates the Inventory component first; BuildPopup then fills in its fields,
 * hands it a template for rows and subscribes a layout closure to its onListChange. After that,
 * each change of the list measures the rows again and resizes list and dialog around them. The
 * closures hold plain pointers to the nodes and the Inventory, so those must live as long as the
 * subscriptions.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "rewards/Inventory.h"
#include "rewards/InventoryItem.h"

namespace {

constexpr const char* kBoostButtonPath = "Footer/BoostButton";
constexpr const char* kOpenerPath = "BoostPopup/Panel/InventoryButton";

constexpr float kListWidth = 812.0f;
constexpr Vec2 kRowSize{kListWidth, 124.0f};
constexpr Vec2 kRowIcon{92.0f, 92.0f};
constexpr float kListSpacing = 14.0f;
constexpr float kRowFont = 38.0f;
constexpr float kCountFont = 32.0f;
// Room for the longest name, "10x Boost For 23h59m".
constexpr float kValueWidth = 440.0f;
constexpr Vec2 kUseButton{180.0f, 92.0f};
// Rows shown at once; more scroll.
constexpr int kVisibleRows = 5;
constexpr Vec2 kTopMiddle{0.5f, 1.0f};

// The count of stored kinds: a round badge whose first child is its text.
constexpr Vec2 kBadgeSize{60.0f, 60.0f};
constexpr float kBadgeFont = 34.0f;
constexpr Vec2 kMainBadgeAt{-50.0f, 48.0f};

Node* CountBadge(Node& parent, const std::string& name, Vec2 position) {
    Image* badge = ViewKit::Sprite(parent, name, "ui/button_orange", position, kBadgeSize);
    ViewKit::OutlinedLabel(*badge->node(), "Count", "", {0.0f, 3.0f}, kBadgeSize, kBadgeFont);
    // Starts hidden because its text is still empty; the returned node is the handle for showing
    // it later.
    badge->node()->SetActive(false);
    return badge->node();
}

// One row: the kind's icon, its name over the number left, and the button that starts one.
Node* BuildRow(Node& list) {
    Image* row = ViewKit::Sprite(list, "InventoryItem", "ui/panel_inner", kRowSize);
    Node& holder = *row->node();
    auto* item = holder.AddComponent<InventoryItem>();
    item->itemIcon = ViewKit::Sprite(holder, "Icon", "boost_x2", kRowIcon);
    item->itemValue =
        ViewKit::Label(holder, "ItemValue", "", {kValueWidth, 52.0f}, kRowFont, Palette::kBark, TextAlignment::Left);
    item->itemCount =
        ViewKit::Label(holder, "ItemCount", "", {kValueWidth, 44.0f}, kCountFont, Palette::kLeaf, TextAlignment::Left);
    Button* use = ViewKit::PushButton(holder, "UseButton", "ui/button_green", kUseButton, "Start", 40.0f);
    // A plain pointer is enough here: item and button belong to the same row and go away with it.
    use->onClick.Subscribe([item] { item->Use(); });
    // The two lines stack to 52 + 44 = 96 units, so in a row 124 high they sit centred with 14
    // above and below. Across, the padding leaves 772; icon and button keep 92 and 180, and the
    // lines fill what remains after the two gaps.
    LayoutBox lines = LayoutBox::Column(0.0f, {LayoutBox::Of(item->itemValue).FillWidth(),
                                               LayoutBox::Of(item->itemCount).FillWidth()});
    LayoutBox::Row(kItemGap, {LayoutBox::Of(item->itemIcon), lines.FillWidth(), LayoutBox::Of(use)})
        .Pad(Padding::Sides(20.0f, 0.0f))
        .Arrange(holder);
    return &holder;
}

void BuildPopup(Node& popups, Inventory& inventory) {
    DialogView dialog = Dialog(popups, "InventoryPopup", "My Boosts", Closing::ByButton);
    Node& panel = *dialog.panel;
    Text* about = Body(panel, "About", "Boosts you won wait here. Start one when it suits you.", {740.0f, 100.0f}, 36.0f);

    // One row high only until arrange runs, which sets the real height.
    Node* view = ViewKit::Group(panel, "ItemList", {}, {kListWidth, kRowSize.y}, ViewKit::kCentre);
    auto* scroll = view->AddComponent<ScrollArea>();
    Node* content = ViewKit::Group(*view, "ItemContent", {0.0f, kRowSize.y * 0.5f}, {kListWidth, 0.0f}, kTopMiddle);
    scroll->content = content;
    // The list area's one child besides the rows: shown while no boost waits.
    Text* empty = Body(*content, "Empty", "No boosts stored yet. Win some on the spin wheel!", kRowSize, 36.0f);

    inventory.popup = panel.parent();
    inventory.itemContent = content;
    inventory.itemSlot = Template([](Node& parent) { return BuildRow(parent); });

    Inventory* service = &inventory;
    // The list fits its rows up to kVisibleRows and scrolls beyond; the panel fits the list.
    auto arrange = [dialog, about, view, content, scroll, empty] {
        std::vector<LayoutBox> rows;
        for (Node* child : content->children()) {
            InventoryItem* item = child->GetComponent<InventoryItem>();
            // Leaves out the empty note, which has no InventoryItem, rows that carry no item, and
            // rows being destroyed, which are still children and would otherwise take up room.
            if (item != nullptr && item->item() && !child->isDestroying()) {
                rows.push_back(LayoutBox::Of(*child));
            }
        }
        empty->node()->SetActive(rows.empty());
        // The note stands in as the single row. Without it shown would be 0 and the height 0 - 14
        // = -14.
        if (rows.empty()) {
            rows.push_back(LayoutBox::Of(empty));
        }
        // Three rows give 3 * 124 + 2 * 14 = 400; from five rows on the height stays at 676. The
        // count must be read before rows is moved away below.
        int shown = std::min(static_cast<int>(rows.size()), kVisibleRows);
        float height = static_cast<float>(shown) * kRowSize.y + static_cast<float>(shown - 1) * kListSpacing;
        view->SetSize({kListWidth, height});
        // The content takes the height of all its rows, 952 for seven, while the view stops at
        // 676; the difference of 276 is what scrolls.
        LayoutBox::Column(kListSpacing, std::move(rows)).Fit(*content, {kListWidth, 0.0f});
        // The content hangs by its top edge and the view's origin is its centre, so half the
        // view's height lines up the two tops.
        content->SetLocalPosition({0.0f, height * 0.5f});
        // Set on every pass, so a change of the list discards how far the player had scrolled.
        scroll->verticalNormalizedPosition = 1.0f;
        dialog.backing->SetSize({});
        Arrange(dialog, kScreenWidth, {LayoutBox::Of(about), LayoutBox::Of(*view)});
    };
    // Run once by hand so that the popup has a valid size before the first list change.
    arrange();
    inventory.onListChange.Subscribe(arrange);
    ClosedBy(dialog, [service] { service->Show(false); });

    // Over the boost popup that opens it, under the warning line.
    if (Node* warning = popups.FindPath("WarningPopup")) {
        panel.parent()->SetSiblingIndex(warning->GetSiblingIndex());
    }
}

}  // namespace

void BuildInventory(Node& root, Node& popups, GameSceneServices& scene) {
    // On a node that is always shown, so that it lists the stored boosts at start.
    auto* inventory = root.AddChild("Inventory")->AddComponent<Inventory>();
    // Stored before any lookup can fail, so the scene has its inventory even when the opener is
    // missing.
    scene.inventory = inventory;
    inventory->itemSprite = {{2, "boost_x2"}, {4, "boost_x4"}, {10, "boost_x10"}};
    BuildPopup(popups, *inventory);

    if (Node* boostButton = root.FindPath(kBoostButtonPath)) {
        inventory->mainScreenIndecator = CountBadge(*boostButton, "InventoryBadge", kMainBadgeAt);
    } else {
        Log::Get().error("The stored boosts have no badge on the main screen: no \"{0}\"", kBoostButtonPath);
    }
    Node* opener = popups.FindPath(kOpenerPath);
    Button* button = opener != nullptr ? opener->GetComponent<Button>() : nullptr;
    // Covers both a missing node and a node without a Button. The popup and the main screen badge
    // are already built by then; only the opener's badge and tap are left out.
    if (button == nullptr) {
        Log::Get().error("The stored boosts cannot be opened: no \"{0}\"", kOpenerPath);
        return;
    }
    // Measured from the opener's centre to its upper right corner. An opener of 400 x 100 puts the
    // badge's centre at 200 - 30 - 16 = 154 and 50 - 10 = 40.
    Vec2 end{opener->size().x * 0.5f - kBadgeSize.x * 0.5f - 16.0f, opener->size().y * 0.5f - 10.0f};
    inventory->indicators.push_back(CountBadge(*opener, "InventoryBadge", end));
    button->onClick.Subscribe([inventory] { inventory->Show(true); });
}
