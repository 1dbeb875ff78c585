/*
 * Builds the leaderboard popup and wires it to its LeaderboardController: the list frame for the
 * top rows, the player's own line, the share button and a panel for editing the name. The helpers
 * create nodes and store them in the controller's fields, while BuildLeaderboard lays out the
 * dialog and subscribes the buttons. Order matters: the player's line must exist before the dialog
 * is arranged, and the name panel comes after, since it copies the panel's size. Rows are not made
 * here; the controller receives a template that places each one by the number of children already
 * in the list.
 */
#include <string>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "online/LeaderboardController.h"
#include "platform/engine/Button.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/SoundManager.h"

namespace {

// Looked up under the root first and then under the popups, so the button may live in either tree.
constexpr const char* kOpenButtonPath = "InfoScreen/Panel/LeaderboardButton";

constexpr int kShownRows = 5;
constexpr Vec2 kRowSize{780.0f, 92.0f};
constexpr float kRowGap = 12.0f;
constexpr float kListInset = 16.0f;
// Five rows of 92 and four gaps of 12 make a list 508 high; the inset of 16 on each side makes its
// frame 812 x 540.
constexpr Vec2 kListSize{kRowSize.x, kShownRows * kRowSize.y + (kShownRows - 1) * kRowGap};
constexpr Vec2 kListFrame{kListSize.x + 2 * kListInset, kListSize.y + 2 * kListInset};
constexpr float kRowFontSize = 36.0f;
constexpr Vec2 kLoaderSize{96.0f, 96.0f};
constexpr Vec2 kSmallLoader{56.0f, 56.0f};
constexpr float kLoaderDegreesPerSecond = 300.0f;
constexpr Vec2 kNameField{640.0f, 100.0f};
// The frame's rounded corner is wider than the sign-in form's plain box.
constexpr float kNameFieldInset = 30.0f;

// Turns the waiting spinner while it is shown.
class LoaderTurn : public Controller {
public:
    void Update(double deltaTime) override {
        // Scaled by the time passed, so the speed does not depend on the frame rate: 300 degrees a
        // second is one turn in 1.2 seconds.
        node()->SetRotation(node()->rotation() - static_cast<float>(deltaTime) * kLoaderDegreesPerSecond);
    }
};

Node* Loader(Node& parent, const std::string& name, Vec2 size) {
    Image* loader = ViewKit::Sprite(parent, name, "ui/loader", size);
    loader->node()->AddComponent<LoaderTurn>();
    return loader->node();
}

// One row of the top five, made under the list at the place of its position, from the top.
Node* PlayerRow(Node& list) {
    // Read before the new row is added, so the first row gets index 0. Any child still in the list
    // counts, so leftover rows would push new ones further down.
    auto index = static_cast<float>(list.childCount());
    // Centre of the first row, measured from the list's centre: 254 - 46 = 208. Each further row
    // lies 104 lower, so the third sits at 0 and the fifth at -208; a sixth would fall outside the
    // list.
    float top = kListSize.y * 0.5f - kRowSize.y * 0.5f;
    Image* row = ViewKit::Sprite(list, "PlayerInfo", "ui/counter_slot", {0.0f, top - index * (kRowSize.y + kRowGap)},
                                 kRowSize);
    Text* name = ViewKit::Label(*row->node(), "UserName", "", {540.0f, 72.0f}, kRowFontSize, Palette::kWhite,
                                TextAlignment::Left);
    name->outlineColor = Palette::kOutline;
    Node* coins = ViewKit::Group(*row->node(), "TreeCoin", {}, {200.0f, 72.0f}, ViewKit::kCentre);
    Image* coin = ViewKit::Sprite(*coins, "Coin", "tree_coin", {64.0f, 64.0f});
    Text* amount = ViewKit::OutlinedLabel(*coins, "PlayerTreeCoin", "0", {128.0f, 72.0f}, kRowFontSize,
                                          TextAlignment::Left);
    // Coin, gap and amount come to 64 + 8 + 128 = 200, exactly the group's width. The group is
    // arranged by itself first, and the row below then treats it as one box.
    LayoutBox::Row(8.0f, {LayoutBox::Of(coin), LayoutBox::Of(amount)}).Arrange(*coins);
    LayoutBox::Row(kItemGap, {LayoutBox::Of(name).FillWidth(), LayoutBox::Of(*coins)})
        .Pad(Padding::Sides(28.0f, 0.0f))
        .Arrange(*row->node());
    return row->node();
}

// The player's own line: name with its edit button, trees planted, tree coins and rank.
LayoutBox PlayerLine(Node& panel, LeaderboardController& board, Button*& edit) {
    Image* frame = ViewKit::Sprite(panel, "PlayerLine", "ui/panel_inner", {kListFrame.x, 280.0f});
    Node& line = *frame->node();
    board.userName = ViewKit::Label(line, "PlayerName", "", {520.0f, 76.0f}, 46.0f, Palette::kBark,
                                    TextAlignment::Left);
    // Handed back through the reference so that the caller can subscribe to it; the controller has
    // no field for it here.
    edit = ViewKit::PushButton(line, "EditNameButton", "ui/button_orange", {200.0f, 84.0f}, "Rename", 36.0f);
    board.totalTreePlated = ViewKit::Label(line, "TotalTreePlanted", "", {740.0f, 60.0f}, 38.0f, Palette::kLeaf,
                                           TextAlignment::Left);
    Image* coin = ViewKit::Sprite(line, "Coin", "tree_coin", {64.0f, 64.0f});
    board.treeCoin = ViewKit::Label(line, "PlayerCoins", "0", {220.0f, 64.0f}, 40.0f, Palette::kBark,
                                    TextAlignment::Left);
    board.playerRank = ViewKit::Label(line, "PlayerRank", "", {300.0f, 64.0f}, 40.0f, Palette::kBark,
                                      TextAlignment::Right);
    board.rankLoader = Loader(line, "RankLoader", kSmallLoader);
    // The three lines need 84 + 60 + 64 and two gaps of 10, 228 in all, which fits the 240 that
    // the padding leaves of the 280. In the last line the spring pushes the rank to the right end,
    // and the small loader shares the rank's place, held to the right like the text.
    LayoutBox content = LayoutBox::Column(
        10.0f, {LayoutBox::Row(kItemGap, {LayoutBox::Of(board.userName).FillWidth(), LayoutBox::Of(edit)}).FillWidth(),
                LayoutBox::Of(board.totalTreePlated).FillWidth(),
                LayoutBox::Row(kItemGap, {LayoutBox::Of(coin), LayoutBox::Of(board.treeCoin), LayoutBox::Spring(),
                                          LayoutBox::Overlay({LayoutBox::Of(board.playerRank),
                                                              LayoutBox::Of(*board.rankLoader).Align(Edge::Right)})})
                    .FillWidth()});
    // Returned without being arranged, because the line gets its final width only when the dialog
    // is laid out. Holding then places the content inside the width the node has received.
    return LayoutBox::Of(line).FillWidth().Holding(content.Fill().Pad(Padding::Sides(30.0f, 20.0f)));
}

// Over the whole panel: the name field in its frame, which grows in and shrinks away.
void NamePanel(Node& panel, LeaderboardController& board) {
    // Takes the panel's size as it is now and does not follow later changes, so the panel must
    // have been arranged already.
    Node* cover = ViewKit::Group(panel, "UsernamePannel", {}, panel.size(), ViewKit::kCentre);
    Image* dim = ViewKit::Tint(*cover, "NameDim", Palette::kDim, panel.size());
    // Makes the dimmed area around the frame react to taps, which end the editing just as the save
    // button does.
    Button* dimButton = dim->node()->AddComponent<Button>();
    Image* frame = ViewKit::Sprite(*cover, "UsernameFieldParent", "ui/panel", {760.0f, 420.0f});
    Node& parent = *frame->node();
    Text* title = Body(parent, "NameTitle", "Your Name", {560.0f, 70.0f}, 46.0f);
    Image* fieldBack = ViewKit::Sprite(parent, "UsernameFieldBox", "ui/panel_inner", kNameField);
    // Inside the frame, so that the typed text keeps off its edges.
    Node* entry = ViewKit::Group(*fieldBack->node(), "UsernameField", {},
                                 {kNameField.x - 2.0f * kNameFieldInset, kNameField.y}, ViewKit::kCentre);
    auto* field = entry->AddComponent<InputField>();
    field->placeholder = "Type your name";
    Button* save = ViewKit::PushButton(parent, "SaveNameButton", "ui/button_green", {360.0f, 104.0f}, "Save");
    LayoutBox::Column(kRowSpacing, {LayoutBox::Of(title), LayoutBox::Of(fieldBack), LayoutBox::Of(save)})
        .Pad(Padding::All(kPanelInset * 0.75f))
        .Arrange(parent);
    // The dim stretches over the whole cover, while the frame keeps its 760 x 420 in the middle.
    // Since the frame's size does not change, what was arranged inside it above stays right.
    LayoutBox::Overlay({LayoutBox::Of(dim).Fill(), LayoutBox::Of(parent)}).Arrange(*cover);

    board.UsernamePannel = cover;
    board.UsernameFieldParent = &parent;
    board.UsernameField = field;
    LeaderboardController* controller = &board;
    // The text passed along is ignored; the controller has the field itself in UsernameField. Save
    // and dim call EndEdit on the field and not the controller, so from here the controller is
    // told of the end of editing through this one event.
    field->onEndEdit.Subscribe([controller](const std::string&) { controller->OnEndEdit(); });
    save->onClick.Subscribe([field] { field->EndEdit(); });
    dimButton->onClick.Subscribe([field] { field->EndEdit(); });
    // Hidden until the controller needs it, as the cover would otherwise lie over the whole panel.
    cover->SetActive(false);
}

}  // namespace

void BuildLeaderboard(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    DialogView dialog = Dialog(popups, "LeaderboardPopup", "Leaderboard", Closing::ByButton);
    Node& panel = *dialog.panel;
    // Sits on the node above the panel, so the controller and the buttons whose handlers point to
    // it belong to the same popup.
    auto* board = panel.parent()->AddComponent<LeaderboardController>();
    board->LeaderboardPopup = panel.parent();
    board->store = services.store;
    board->backend = services.backend;

    Image* crown = ViewKit::Sprite(panel, "Crawn", "crown", {160.0f, 110.0f});
    board->Crawn = crown->node();
    Image* listFrame = ViewKit::Sprite(panel, "ListFrame", "ui/panel_inner", kListFrame);
    Node* list = ViewKit::Group(*listFrame->node(), "TopPlayers", {}, kListSize, ViewKit::kCentre);
    board->parentTranform = list;
    // Only the recipe is stored; the list stays empty until the controller makes rows from it,
    // with the list as their parent.
    board->playerInfo = Template(PlayerRow);
    board->Top5Loader = Loader(*listFrame->node(), "Top5Loader", kLoaderSize);
    Button* refresh = ViewKit::PushButton(*listFrame->node(), "RefreshButton", "ui/button_orange", {320.0f, 104.0f},
                                          "Refresh");
    board->refreshButton = refresh->node();
    // List, loader and refresh button share the middle of the frame, so whichever is shown appears
    // in the same place. They keep their own sizes because none of them fills.
    LayoutBox::Overlay({LayoutBox::Of(*list), LayoutBox::Of(*board->Top5Loader), LayoutBox::Of(refresh)})
        .Arrange(*listFrame->node());

    Button* edit = nullptr;
    // Sets edit as well as the controller's fields, so it has to run before edit is used below.
    LayoutBox line = PlayerLine(panel, *board, edit);
    Button* share = ViewKit::PushButton(panel, "LeaderboardShareButton", "ui/button_green", kWideButton, "Share");
    Arrange(dialog, kScreenWidth, {LayoutBox::Of(crown), LayoutBox::Of(listFrame), line, LayoutBox::Of(share)});
    // Made after the dialog is arranged: the cover needs the panel's final size, and as a later
    // child it lies over the content already there.
    NamePanel(panel, *board);

    refresh->onClick.Subscribe([board] { board->ClickOnRefreshButton(); });
    edit->onClick.Subscribe([board] { board->ClickOnEditUsername(); });
    share->onClick.Subscribe([board] { board->ClickOnShareGame(); });
    ClosedBy(dialog, [board] { board->CloseLeaderboard(); });
    if (Node* warning = popups.FindPath("WarningPopup")) {
        // Takes the warning's place among the popups, so that a warning still appears over the
        // leaderboard. Without a WarningPopup the order stays as Dialog left it.
        panel.parent()->SetSiblingIndex(warning->GetSiblingIndex());
    }

    Node* open = root.FindPath(kOpenButtonPath);
    if (open == nullptr) {
        open = popups.FindPath(kOpenButtonPath);
    }
    // A node without a Button counts as missing too. The popup is complete by this point, and only
    // the tap that opens it is left out.
    if (open == nullptr || open->GetComponent<Button>() == nullptr) {
        Log::Get().error("The leaderboard has no button: no \"{0}\"", kOpenButtonPath);
        return;
    }
    // Read once while building, so a sound manager set in the scene later is not picked up. With
    // none, the popup opens silently.
    SoundManager* sound = scene.sound;
    open->GetComponent<Button>()->onClick.Subscribe([board, sound] {
        if (sound != nullptr) {
            sound->Play("Popup");
        }
        board->ShowLeaderboard();
    });
}
