/*
 * Builds the badge views of the game scene and connects them to the badge service. The board and
 * the strip under the header are built once, while tiles, strip items and announcements are
 * templates, made when a controller asks for them. The controllers receive nodes, sprite names and
 * arranging callbacks from here, so they decide what is shown and this code decides where. One
 * table of badges feeds the service, the number of tile rows and the length of the strip.
 */
#include <string>
#include <vector>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "shell/SoundManager.h"
#include "world/BadgeBoardController.h"
#include "world/BadgeController.h"
#include "world/BadgeScreenController.h"
#include "world/MainScreenBadge.h"

namespace {

// The designer's six badges, in badge order.
const std::vector<BadgeAsset> kBadgeAssets = {
    {"Green Shield", "badges/green_shield", "badges/green_shield_locked", "Own one whole tree", "spin_sparkle", 50, 0},
    {"Friendly Bird", "badges/friendly_bird", "badges/friendly_bird_locked", "Invite two friends to play",
     "spin_sparkle", 50, 1},
    {"Sloth Motivator", "badges/sloth_motivator", "badges/sloth_motivator_locked",
     "Wake the sloth for your third branch", "spin_sparkle", 20, 2},
    {"Cloud Scatter", "badges/cloud_scatter", "badges/cloud_scatter_locked", "Clear the clouds over the tree",
     "spin_sparkle", 30, 3},
    {"Toucan Spotter", "badges/toucan_spotter", "badges/toucan_spotter_locked", "Catch five basket toucans",
     "spin_sparkle", 30, 4},
    {"Spin Master", "badges/spin_master", "badges/spin_master_locked", "Spin the wheel ten times", "spin_sparkle",
     40, 5},
};

constexpr const char* kTileLit = "ui/badge_tile_lit";
constexpr const char* kTileUnlit = "ui/panel_inner";

// The board: two columns of three tiles.
constexpr int kColumns = 2;
constexpr Vec2 kTileSize{396.0f, 300.0f};
constexpr Vec2 kTileIcon{110.0f, 110.0f};
constexpr Vec2 kTileMark{56.0f, 56.0f};
constexpr Vec2 kTileName{360.0f, 50.0f};
constexpr Vec2 kTileGoal{360.0f, 64.0f};
constexpr Vec2 kTileCoin{44.0f, 44.0f};
constexpr Vec2 kTileCoinText{120.0f, 44.0f};
constexpr float kTileGap = 20.0f;
// Between the lines inside one tile; the space between the tiles themselves, across and down, is
// kTileGap.
constexpr float kTileRowGap = 6.0f;
constexpr Vec2 kCountText{380.0f, 56.0f};

// The announcement: the badge over its celebration picture.
constexpr Vec2 kAchievementSize{440.0f, 440.0f};
constexpr Vec2 kAnnouncedBadge{240.0f, 240.0f};
constexpr Vec2 kAnnouncedName{600.0f, 70.0f};

// The strip under the header: the board's button, then the earned badges.
constexpr float kStripY = -72.0f;
constexpr float kBoardButtonX = 80.0f;
constexpr float kBoardButtonDiameter = 92.0f;
// The strip's left end at mid-height, not its centre: BuildStrip adds half the strip's width.
// Sharing kStripY with the button keeps the two on one line.
constexpr Vec2 kStripAt{150.0f, kStripY};
constexpr Vec2 kStripItem{64.0f, 64.0f};
constexpr float kStripGap = 8.0f;

// Template for one tile of the board. Icon and texts start empty because the same template serves
// every badge. The button sits on the tile's own node, so the whole tile takes the tap, and no
// handler is attached here.
Node* MakeTile(Node& parent) {
    Image* tile = ViewKit::Sprite(parent, "Badge", kTileUnlit, kTileSize);
    tile->node()->AddComponent<Button>();
    Node& face = *tile->node();
    Image* icon = ViewKit::Sprite(face, "icon", "", kTileIcon);
    Image* mark = ViewKit::Sprite(face, "RightMark", "icons/check", kTileMark);
    Text* name = ViewKit::Label(face, "BadgeName", "", kTileName, 36.0f, Palette::kBark);
    Text* goal = ViewKit::Label(face, "BadgeGoal", "", kTileGoal, 26.0f, Palette::kBark);
    Node* coins = ViewKit::Group(face, "TreeCoin", {}, {kTileCoin.x + kItemGap + kTileCoinText.x, kTileCoin.y},
                                 ViewKit::kCentre);
    // The text first: the board writes the reward into the first child.
    Text* amount = ViewKit::Label(*coins, "Value", "", kTileCoinText, 34.0f, Palette::kLeaf, TextAlignment::Left);
    Image* coin = ViewKit::Sprite(*coins, "Coin", "tree_coin", kTileCoin);
    // The layout puts the coin left of the amount although the amount was created first: child
    // order serves the board, and the order in this row serves the eye.
    LayoutBox row = LayoutBox::Of(*coins).Holding(
        LayoutBox::Row(kItemGap, {LayoutBox::Of(coin), LayoutBox::Of(amount)}));
    // The mark lies over the column instead of being a line of it, so it takes no room from the
    // texts.
    LayoutBox::Overlay({LayoutBox::Column(kTileRowGap, {LayoutBox::Of(icon), LayoutBox::Of(name),
                                                         LayoutBox::Of(goal), row})
                            .Pad(Padding::Sides(18.0f, 12.0f)),
                        LayoutBox::Of(mark).Align(Edge::TopRight).Pad(Padding::All(14.0f))})
        .Arrange(face);
    return &face;
}

// Cuts the list into rows of kColumns. Five tiles give rows starting at 0, 2 and 4, the last with
// one tile; the check against the list's size keeps that short row from reading past the end.
void ArrangeTiles(Node& parent, const std::vector<Node*>& tiles) {
    std::vector<LayoutBox> rows;
    for (std::size_t first = 0; first < tiles.size(); first += kColumns) {
        std::vector<LayoutBox> row;
        for (std::size_t i = first; i < tiles.size() && i < first + kColumns; ++i) {
            row.push_back(LayoutBox::Of(*tiles[i]));
        }
        rows.push_back(LayoutBox::Row(kTileGap, std::move(row)));
    }
    LayoutBox::Column(kTileGap, std::move(rows)).Arrange(parent);
}

void BuildBoard(Node& popups, BadgeController& badges, const std::vector<BadgeAsset>& assets) {
    DialogView dialog = Dialog(popups, "BadgeBoard", "Badges", Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* board = panel.parent()->AddComponent<BadgeBoardController>();
    board->AvailableBadge =
        ViewKit::Label(panel, "AvailableBadge", "", kCountText, 36.0f, Palette::kBark, TextAlignment::Left);
    board->RedeemedBadge =
        ViewKit::Label(panel, "RedeemedBadge", "", kCountText, 36.0f, Palette::kBark, TextAlignment::Right);
    // Division rounded up: six badges give (6 + 1) / 2 = 3 rows, and seven would give 4.
    int rows = (static_cast<int>(assets.size()) + kColumns - 1) / kColumns;
    // The tiles do not exist yet, so the group's size is worked out from the counts and the dialog
    // can be laid out around it. For six badges that is 2 * 396 + 20 = 812 wide and 3 * 300 + 2 *
    // 20 = 940 high.
    Node* tiles = ViewKit::Group(panel, "BadgeParent", {},
                                 {kColumns * kTileSize.x + (kColumns - 1) * kTileGap,
                                  static_cast<float>(rows) * kTileSize.y + static_cast<float>(rows - 1) * kTileGap},
                                 ViewKit::kCentre);
    Arrange(dialog, kScreenWidth,
            {LayoutBox::Row(kItemGap, {LayoutBox::Of(board->AvailableBadge).FillWidth(),
                                       LayoutBox::Of(board->RedeemedBadge).FillWidth()})
                 .FillWidth(),
             LayoutBox::Of(*tiles)});
    board->badgeParent = tiles;
    board->Badge = Template(MakeTile);
    board->highlightedSprite = kTileLit;
    board->normalSprite = kTileUnlit;
    board->BadgeScreen = panel.parent();
    // Called with the tiles once they are made. The captured group is a descendant of the node
    // that carries the board controller, so both belong to one tree.
    board->arrangeTiles = [tiles](const std::vector<Node*>& made) { ArrangeTiles(*tiles, made); };
    Node* whole = panel.parent();
    // Closing hides the board and does not destroy it, because the service keeps a pointer to this
    // node and the board is built only once.
    ClosedBy(dialog, [whole] { whole->SetActive(false); });
    badges.BadgeBoard = whole;
}

// One announcement, made when a badge is earned or opened from the board; the badge service
// sets its pictures and what OK does. The dim and Back answer as OK does.
Node* MakeAnnouncement(Node& popups) {
    DialogView dialog = Dialog(popups, "BadgeScreen", "New Badge!", Closing::ByAnswerOnly);
    Node& panel = *dialog.panel;
    auto* screen = panel.parent()->AddComponent<BadgeScreenController>();
    screen->AchievementImage = ViewKit::Sprite(panel, "AchievementImage", "", kAchievementSize);
    screen->BadgeImage = ViewKit::Sprite(panel, "BadgeImage", "", kAnnouncedBadge);
    screen->BadgeName = ViewKit::Label(panel, "BadgeName", "", kAnnouncedName, 52.0f, Palette::kBark);
    screen->OkayButton = ViewKit::PushButton(panel, "OkayButton", "ui/button_green", kAnswerButton, "OK");
    Button* brag = ViewKit::PushButton(panel, "BragButton", "ui/button_blue", kAnswerButton, "Brag");
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Overlay({LayoutBox::Of(screen->AchievementImage), LayoutBox::Of(screen->BadgeImage)}),
             LayoutBox::Of(screen->BadgeName),
             LayoutBox::Row(kButtonGap, {LayoutBox::Of(screen->OkayButton), LayoutBox::Of(brag)})});
    brag->onClick.Subscribe([screen] { screen->ClickOnBragButton(); });
    // Clicks the button instead of closing the dialog directly, so that whatever the service
    // attached to OK runs, including handlers attached after this line.
    ClosedBy(dialog, [screen] { screen->OkayButton->Click(); });
    return panel.parent();
}

void ArrangeStrip(Node& strip, const std::vector<Node*>& items) {
    std::vector<LayoutBox> row;
    for (Node* item : items) {
        row.push_back(LayoutBox::Of(*item));
    }
    // Takes the room left over by badges not yet earned, so that the ones present stay packed at
    // the left end instead of being placed as a shorter row in the middle.
    row.push_back(LayoutBox::Spring());
    LayoutBox::Row(kStripGap, std::move(row)).Arrange(strip);
}

// Under the header's left end: the board's button, and the strip of earned badges beside it.
void BuildStrip(Node& header, BadgeController& badges, const std::vector<BadgeAsset>& assets, SoundManager* sound) {
    Button* open = ViewKit::IconButton(header, "BadgeButton", "icons/badges", {kBoardButtonX, kStripY},
                                       kBoardButtonDiameter);
    // The sound manager is optional: without one the button still opens the board, only silently.
    if (sound != nullptr) {
        open->onClick.Subscribe([sound] { sound->BttonClick(); });
    }
    BadgeController* service = &badges;
    open->onClick.Subscribe([service] { service->OpenBadgeBoard(); });

    // Sized for all badges at once, so the strip's frame stays put as badges are earned. Six give
    // 6 * 64 + 5 * 8 = 424, which puts the centre at 150 + 212 = 362.
    auto slots = static_cast<float>(assets.size());
    Vec2 stripSize{slots * kStripItem.x + (slots - 1.0f) * kStripGap, kStripItem.y};
    Node* strip = ViewKit::Group(header, "BadgeStrip", kStripAt + Vec2{stripSize.x * 0.5f, 0.0f}, stripSize,
                                 ViewKit::kCentre);
    auto* shown = strip->AddComponent<MainScreenBadge>();
    Node* items = ViewKit::Group(*strip, "Badges", {}, stripSize, ViewKit::kCentre);
    shown->badgeParent = items;
    shown->badges = &badges;
    shown->badge = Template([](Node& parent) {
        Image* item = ViewKit::Sprite(parent, "StripBadge", "", kStripItem);
        return item->node();
    });
    // Pushed in table order, so that a position in this list names the same badge as that position
    // in badgeAssets.
    for (const BadgeAsset& asset : assets) {
        shown->badgesSprite.push_back(asset.BadgeEnableImage);
    }
    shown->arrangeItems = [items](const std::vector<Node*>& made) { ArrangeStrip(*items, made); };
}

}  // namespace

// Needs scene.badges to be set, as it is dereferenced at once; scene.sound may be null. The
// service gets its assets, store and announcement template before the views that point to it are
// built. A scene without a Header node gets the board but no strip, and so no button to open it
// from there.
void BuildBadges(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    BadgeController& badges = *scene.badges;
    badges.badgeAssets = kBadgeAssets;
    badges.store = services.store;
    badges.popupCanvas = &popups;
    badges.BadgeScreenObj = Template(MakeAnnouncement);
    BuildBoard(popups, badges, kBadgeAssets);
    if (Node* header = root.FindPath("Header")) {
        BuildStrip(*header, badges, kBadgeAssets, scene.sound);
    }
}
