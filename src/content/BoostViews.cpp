#include <string>
#include <vector>

#include "content/ButtonLooks.h"
#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/BoostManager.h"
#include "rewards/ButtonEnableDisable.h"
#include "rewards/GetItFreeButton.h"

class Clock;
class PreferenceStore;

namespace {

// The free boost opens again halfway through the boost it gave, so that a player who comes back
// in time renews it before it ends: the new half hour adds to the running x2 entry.
constexpr int kFreeBoostCooldownSeconds = 900;
constexpr const char* kFreeBoostCooldownKey = "GetItFreeBoost";

constexpr const char* kBoostButtonPath = "Footer/BoostButton";
constexpr const char* kSiloPath = "TreeScroll/TreeContent/KitchenContent/TreeBase/Silo";

// One row for the permanent factor and three for the timed boosts: x2, x4 and x10 side by side.
constexpr int kTimedRows = 3;
// Taller than the inner panel's two 60-unit corners.
constexpr Vec2 kRowSize{812.0f, 124.0f};
constexpr Vec2 kRowIcon{92.0f, 92.0f};
constexpr float kListSpacing = 14.0f;
constexpr float kRowFontSize = 38.0f;
// The free boost and the stored boosts side by side.
constexpr Vec2 kOfferButton{380.0f, 112.0f};

// The multiplier badge: on the footer's boost button and at the silo's pot.
constexpr Vec2 kBadgeSize{100.0f, 56.0f};
constexpr float kBadgeFontSize = 34.0f;
constexpr Vec2 kButtonBadgeAt{52.0f, 48.0f};
constexpr Vec2 kPotBadgeAt{640.0f, 436.0f};

// Under the boost button the caption moves aside for the tree while no boost runs.
constexpr float kCaptionAside = -20.0f;
constexpr float kTreeBesideCaption = 60.0f;
constexpr Vec2 kCaptionTree{38.0f, 38.0f};


// A badge picture whose first child is the "x2" text.
Image* Badge(Node& parent, const std::string& name, Vec2 position) {
    Image* badge = ViewKit::Sprite(parent, name, "ui/button_orange", position, kBadgeSize);
    ViewKit::OutlinedLabel(*badge->node(), "Effective", "x2", {0.0f, 3.0f}, kBadgeSize, kBadgeFontSize);
    return badge;
}

// A row of the boost list: its icon, its name and, for a timed boost, the time left.
LayoutBox BoostRow(Node& list, const std::string& name, BoostManager& boosts) {
    Image* row = ViewKit::Sprite(list, name, "ui/panel_inner", kRowSize);
    Image* icon = ViewKit::Sprite(*row->node(), "Icon", "boost_x2", kRowIcon);
    Text* label = ViewKit::Label(*row->node(), "BoostName", "", {460.0f, 64.0f}, kRowFontSize, Palette::kBark,
                                 TextAlignment::Left);
    Text* timer = ViewKit::Label(*row->node(), "Timer", "", {170.0f, 64.0f}, kRowFontSize, Palette::kLeaf,
                                 TextAlignment::Right);
    boosts.boostItem.push_back(row);
    LayoutBox content = LayoutBox::Row(kItemGap, {LayoutBox::Of(icon), LayoutBox::Of(label).FillWidth(),
                                                  LayoutBox::Of(timer)})
                            .Fill()
                            .Pad(Padding::Sides(24.0f, 0.0f));
    return LayoutBox::Of(row).Holding(content);
}

// The free-boost button: its look, and its cool-down on a node that is always shown, so that a
// running cool-down is restored at start even while the popup is closed.
void WireFreeBoost(Node& service, Button& free, BoostManager& boosts, PreferenceStore* store, const Clock* clock) {
    Text* label = free.node()->FindPath("Label")->GetComponent<Text>();
    ButtonEnableDisable* look = EnableDisableLooks(free, "ui/button_green", {label});
    BoostManager* manager = &boosts;
    FreeClaimCooldown(service, "FreeBoostCooldown", free, *look,
                      {kFreeBoostCooldownSeconds, kFreeBoostCooldownKey, [manager] { manager->GetFreeBoost(); }}, store,
                      clock);
}

void BuildBoostPopup(Node& popups, BoostManager& boosts, Node& service, PreferenceStore* store, const Clock* clock) {
    DialogView dialog = Dialog(popups, "BoostPopup", "Boosts", Closing::ByButton);
    Node& panel = *dialog.panel;
    Text* about = Body(panel, "About", "Every sale at the silo is multiplied by your boosts.", {760.0f, 100.0f}, 36.0f);

    Node* list = ViewKit::Group(panel, "BoostList", {}, {}, ViewKit::kCentre);
    std::vector<LayoutBox> rows;
    for (int r = 0; r <= kTimedRows; ++r) {
        rows.push_back(BoostRow(*list, "BoostItem" + std::to_string(r), boosts));
    }
    Text* offer = Body(panel, "FreeOffer", "Take a free 2X boost for 30 minutes", {760.0f, 60.0f}, 36.0f);
    Button* free = ViewKit::PushButton(panel, "FreeBoostButton", "ui/button_green", kOfferButton,
                                       GetItFreeButton::kReadyLabel);
    // Opens the stored boosts; the inventory's builder wires it. Beside the free boost, so that the
    // panel stays as tall as it was and clear of the warning line above it.
    Button* stored = ViewKit::PushButton(panel, "InventoryButton", "ui/button_blue", kOfferButton, "My Boosts");
    // The list holds only the rows shown, and the panel fits it: no empty room where no boost runs.
    std::vector<Image*> items = boosts.boostItem;
    auto arrange = [dialog, list, items, rows, about, offer, free, stored] {
        std::vector<LayoutBox> shown;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (items[r]->node()->activeSelf()) {
                shown.push_back(rows[r]);
            }
        }
        LayoutBox::Column(kListSpacing, std::move(shown)).Fit(*list);
        // The backing fills the panel: left at the last size, it would hold the panel at least that big.
        dialog.backing->SetSize({});
        Arrange(dialog, kScreenWidth,
                {LayoutBox::Of(about), LayoutBox::Of(*list), LayoutBox::Of(offer),
                 LayoutBox::Row(kItemGap, {LayoutBox::Of(free), LayoutBox::Of(stored)})});
    };
    arrange();
    boosts.onListChange.Subscribe(arrange);

    WireFreeBoost(service, *free, boosts, store, clock);
    BoostManager* manager = &boosts;

    // Under the warning line, which answers the free boost.
    if (Node* warning = popups.FindPath("WarningPopup")) {
        panel.parent()->SetSiblingIndex(warning->GetSiblingIndex());
    }
    boosts.targetPopup = panel.parent();
    boosts.enablePanel = list;
    boosts.GetItFreeButton = free->node();
    ClosedBy(dialog, [manager] { manager->ShowPopup(false); });
}

// The boost button's caption shows the countdown, or "Boost +" with a tree beside it; the badge
// over the button shows the multiplier.
void BuildMainScreen(Node& root, BoostManager& boosts) {
    Node* button = root.FindPath(kBoostButtonPath);
    Node* caption = button != nullptr ? button->FindPath("Caption") : nullptr;
    if (caption == nullptr || caption->GetComponent<Text>() == nullptr) {
        Log::Get().error("The boost display has no place: no captioned \"{0}\"", kBoostButtonPath);
        return;
    }
    Vec2 at = caption->localPosition();
    boosts.mainScreenRemaining = caption->GetComponent<Text>();
    boosts.remainingAlone = at;
    boosts.remainingBesideTree = {at.x + kCaptionAside, at.y};
    boosts.tree = ViewKit::Sprite(*button, "BoostTree", "real_tree", {at.x + kTreeBesideCaption, at.y}, kCaptionTree)
                      ->node();
    Image* badge = Badge(*button, "BoostEffective", kButtonBadgeAt);
    boosts.mainScreenEffective = badge->node()->GetChild(0)->GetComponent<Text>();

    BoostManager* service = &boosts;
    button->GetComponent<Button>()->onClick.Subscribe([service] { service->ShowPopup(true); });
}

void BuildPotBadge(Node& root, BoostManager& boosts) {
    Node* silo = root.FindPath(kSiloPath);
    if (silo == nullptr) {
        Log::Get().error("The silo's boost badge has no place: no \"{0}\"", kSiloPath);
        return;
    }
    boosts.PotEffective = Badge(*silo, "PotEffective", kPotBadgeAt)->node();
}

}  // namespace

void BuildBoosts(Node& root, Node& popups, GameSceneServices& scene) {
    Node* service = root.AddChild("BoostManager");
    auto* boosts = service->AddComponent<BoostManager>();
    scene.boosts = boosts;
    auto* data = root.GetComponentInChildren<DataManager>();
    const Clock* clock = data != nullptr ? data->clock : nullptr;
    boosts->configuration = scene.hub->configuration;
    boosts->clock = clock;
    // Entry 0 is the permanent factor's; it matches no timed boost.
    boosts->spriteBoost = {{"boost_x2", 0}, {"boost_x2", 2}, {"boost_x4", 4}, {"boost_x10", 10}};

    BuildBoostPopup(popups, *boosts, *service, scene.hub->store, clock);
    BuildMainScreen(root, *boosts);
    BuildPotBadge(root, *boosts);

    scene.hub->onStart.Subscribe([boosts] { boosts->Initialize(); });
}
