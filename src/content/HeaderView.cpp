/*
 * Builds the bars at the top and bottom of the playing scene and ties them to the hub. The texts,
 * progress fill and button nodes made here are stored in the hub's fields, through which they can
 * be changed later, while taps go the other way, through callbacks to the hub, the information
 * screen or the settings. Both builders use scene.hub without a null check, so it must be set
 * before they run. The other pointers are read from the scene once, at build time.
 */
#include <functional>
#include <string>

#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/InfoScreenCotroller.h"
#include "shell/SettingPopup.h"
#include "shell/SoundManager.h"

namespace {

constexpr Vec2 kSlotSize{320.0f, 84.0f};
// Measured from the slot's centre: an 86-unit icon here spans -171 to -85, so it overhangs the
// slot's left edge at -160 by 11 units.
constexpr float kIconX = -128.0f;
// The rows are 100 units apart, which leaves 16 between slots 84 high.
constexpr float kRowTop = 178.0f;
constexpr float kRowBottom = 78.0f;

// A counter in the header: its slot is a button that reports the counter, an icon at its left
// and the text the hub keeps current.
Text* Counter(Node& header, const std::string& name, Vec2 position, const std::string& iconName,
              const std::string& icon, std::function<void()> report) {
    Button* slot = ViewKit::PushButton(header, name, "ui/counter_slot", position, kSlotSize);
    slot->onClick.Subscribe(std::move(report));
    ViewKit::Sprite(*slot->node(), iconName, icon, {kIconX, 0.0f}, {86.0f, 86.0f});
    // The text is returned rather than the button, because the caller stores it in the hub; it
    // reads "0" until it is first written.
    return ViewKit::OutlinedLabel(*slot->node(), "Value", "0", {30.0f, 2.0f}, {220.0f, 70.0f}, 44.0f);
}

// Tapping plays the generic button sound before the button's own action.
void WithClick(Button& button, SoundManager* sound) {
    // Without a sound manager the button stays silent but still works.
    if (sound != nullptr) {
        button.onClick.Subscribe([sound] { sound->BttonClick(); });
    }
}

}  // namespace

void BuildHeader(Node& root, const GameSceneServices& scene) {
    GameManager* hub = scene.hub;
    Node* header = ViewKit::Group(root, "Header", {0.0f, Layout::kHeight - Layout::kHeaderHeight},
                                  {Layout::kWidth, Layout::kHeaderHeight});
    ViewKit::Sprite(*header, "Bar", "ui/header_bar", {540.0f, 118.0f}, {1080.0f, 290.0f});

    // Slots 320 wide centred at 190, 540 and 890 leave gaps of 30 units between them.
    hub->mainScreenCash = Counter(*header, "FruitsCounter", {190.0f, kRowTop}, "FruitIcon", "fruit_icon",
                                  [hub] { hub->SendFruitsEvent(); });
    hub->idleCashText = Counter(*header, "IdleRateCounter", {540.0f, kRowTop}, "IdleIcon", "icons/level_up",
                                [hub] { hub->SendIdleCashEvent(); });
    hub->mainScreenDiamond = Counter(*header, "HoneyCrystalsCounter", {890.0f, kRowTop}, "CrystalIcon",
                                     "honey_crystal", [hub] { hub->SendCrystalEvent(); });
    hub->treeCountText = Counter(*header, "TreeCounterCounter", {190.0f, kRowBottom}, "TopBar_TreeCoin", "tree_coin",
                                 [hub] { hub->SendTreeCountEvent(); });

    // A plain picture instead of a Counter, so a tap on it reports nothing.
    Image* trees = ViewKit::Sprite(*header, "RealTreeCounter", "ui/counter_slot", {540.0f, kRowBottom}, kSlotSize);
    ViewKit::Sprite(*trees->node(), "RealTreeIcon", "real_tree", {kIconX, 0.0f}, {80.0f, 80.0f});
    Image* frame = ViewKit::Sprite(*trees->node(), "ProgressFrame", "ui/progress_frame", {28.0f, -14.0f},
                                   {210.0f, 26.0f});
    // Smaller than its frame by 8 units across and 6 down, so a rim of 4 and 3 units stays visible
    // around the fill.
    Image* fill = ViewKit::Sprite(*frame->node(), "ProgressFill", "ui/progress_fill", {}, {202.0f, 20.0f});
    fill->fillAmount = 0.0f;
    hub->treeProgress = fill;
    hub->realtreeCountText = ViewKit::OutlinedLabel(*trees->node(), "RealTrees", "", {28.0f, 20.0f},
                                                    {210.0f, 38.0f}, 30.0f);

    Button* info = ViewKit::IconButton(*header, "InfoButton", "icons/info", {820.0f, kRowBottom}, 96.0f);
    // The lambda copies this pointer, not the scene, so the information and settings controllers
    // must be recorded in the scene before the header is built; one recorded later would not reach
    // these buttons.
    InfoScreenCotroller* infoScreen = scene.info;
    info->onClick.Subscribe([infoScreen] { infoScreen->node()->SetActive(true); });
    WithClick(*info, scene.sound);
    Button* settings = ViewKit::IconButton(*header, "SettingsButton", "icons/settings", {970.0f, kRowBottom}, 96.0f);
    SettingPopup* settingPopup = scene.settings;
    settings->onClick.Subscribe([settingPopup] { settingPopup->Show(true); });
}

void BuildFooter(Node& root, const GameSceneServices& scene) {
    GameManager* hub = scene.hub;
    Node* footer = ViewKit::Group(root, "Footer", {}, {Layout::kWidth, Layout::kFooterHeight});
    Image* bar = ViewKit::Sprite(*footer, "Bar", "ui/header_bar", {540.0f, 125.0f}, {1080.0f, 290.0f});
    // The header's picture serves here too, turned upside down to face the other way.
    bar->node()->SetRotation(180.0f);

    constexpr float kRow = 128.0f;
    constexpr float kDiameter = 124.0f;
    // Five buttons stand 200 units apart around the middle at 540, with 76 units between their
    // edges. Boost, spin, share and overview get just the click sound here; the map button gets
    // its action at once.
    Button* boost = ViewKit::IconButton(*footer, "BoostButton", "icons/boost", {140.0f, kRow}, kDiameter, "Boost");
    WithClick(*boost, scene.sound);
    Button* spin = ViewKit::IconButton(*footer, "SpinButton", "icons/spin", {340.0f, kRow}, kDiameter, "Spin");
    WithClick(*spin, scene.sound);
    Button* share = ViewKit::IconButton(*footer, "ShareButton", "icons/share", {540.0f, kRow}, kDiameter, "Share");
    WithClick(*share, scene.sound);
    Button* map = ViewKit::IconButton(*footer, "MapButton", "icons/map", {740.0f, kRow}, kDiameter, "Map");
    map->onClick.Subscribe([hub] { hub->ClickOnMap(); });
    Button* overview = ViewKit::IconButton(*footer, "OverviewButton", "icons/upgrade", {940.0f, kRow}, kDiameter,
                                           "Upgrades");
    WithClick(*overview, scene.sound);

    // These three start hidden; their nodes go to the hub below, so that they can be shown through
    // it. Boost and overview are visible from the start.
    for (Button* hidden : {spin, share, map}) {
        hidden->node()->SetActive(false);
    }
    hub->SpinButton = spin->node();
    hub->ShareButton = share->node();
    hub->MapButton = map->node();
}
