#include <string>

#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/Palette.h"
#include "content/PopupEntrance.h"
#include "content/SelfClosingPanel.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "shell/InfoScreenCotroller.h"
#include "shell/Notification.h"
#include "shell/PopupController.h"
#include "shell/SettingPopup.h"
#include "shell/SoundManager.h"

namespace {

// Addresses of the legal pages and the web sites; designer settings of this build.
constexpr const char* kPrivacyPolicyUrl = "https://quillfern.example/privacy";
constexpr const char* kTermsOfUseUrl = "https://quillfern.example/terms";
constexpr const char* kVisitUsUrl = "https://quillfern.example";
constexpr const char* kTreePartnerUrl = "https://quillfern.example/trees";

constexpr const char* kSwitchLit = "ui/button_green";
constexpr const char* kSwitchOffLit = "ui/button_orange";
constexpr const char* kSwitchUnlit = "ui/button_grey";

// A dialog: a full-screen dim that takes the taps meant for the screen below, and a panel that
// pops in. Returns the panel; the dialog itself is the panel's parent.
Node* Dialog(Node& canvas, const std::string& name, Vec2 panelSize, const std::string& title) {
    Node* dialog = ViewKit::Group(canvas, name, {}, Layout::kScreen, ViewKit::kCentre);
    Image* dim = ViewKit::Tint(*dialog, "Dim", Palette::kDim, {}, Layout::kScreen);
    dim->node()->AddComponent<Button>();
    Image* panel = ViewKit::Sprite(*dialog, "Panel", "ui/panel", {}, panelSize);
    panel->node()->AddComponent<PopupEntrance>();
    if (!title.empty()) {
        Image* ribbon = ViewKit::Sprite(*panel->node(), "Ribbon", "ui/ribbon", {0.0f, panelSize.y * 0.5f - 10.0f},
                                        {620.0f, 134.0f});
        ViewKit::OutlinedLabel(*ribbon->node(), "Title", title, {0.0f, 8.0f}, {520.0f, 80.0f}, 52.0f);
    }
    dialog->SetActive(false);
    return panel->node();
}

Button* CloseButton(Node& panel) {
    Vec2 corner = panel.size() * 0.5f;
    return ViewKit::PushButton(panel, "CloseButton", "ui/button_close", {corner.x - 30.0f, corner.y - 30.0f},
                               {96.0f, 96.0f});
}

Text* Body(Node& panel, const std::string& name, const std::string& text, Vec2 position, Vec2 size, float fontSize) {
    Text* body = ViewKit::Label(panel, name, text, position, size, fontSize, Palette::kBark);
    return body;
}

void BuildWarning(Node& canvas, Notification& notification) {
    Button* panel = ViewKit::PushButton(canvas, "WarningPopup", "ui/ribbon", {0.0f, 460.0f}, {960.0f, 180.0f});
    panel->node()->AddComponent<SelfClosingPanel>();
    notification.warning = ViewKit::OutlinedLabel(*panel->node(), "Warning", "", {0.0f, 12.0f}, {820.0f, 110.0f}, 42.0f);
    notification.warningPopup = panel->node();
    panel->node()->SetActive(false);
}

void BuildConfirm(Node& canvas, Notification& notification) {
    Node* panel = Dialog(canvas, "ConfirmPopup", {860.0f, 640.0f}, "Are You Sure?");
    ViewKit::Sprite(*panel, "Crystal", "honey_crystal", {0.0f, 150.0f}, {120.0f, 120.0f});
    notification.confirm = Body(*panel, "Confirm", "", {0.0f, -10.0f}, {740.0f, 160.0f}, 42.0f);
    Notification* voice = &notification;
    Button* yes = ViewKit::PushButton(*panel, "YesButton", "ui/button_green", {-190.0f, -210.0f}, {300.0f, 112.0f}, "Yes");
    yes->onClick.Subscribe([voice] { voice->Apply(); });
    Button* no = ViewKit::PushButton(*panel, "NoButton", "ui/button_orange", {190.0f, -210.0f}, {300.0f, 112.0f}, "No");
    no->onClick.Subscribe([voice] {
        voice->TrackNo();
        voice->Cancel();
    });
    CloseButton(*panel)->onClick.Subscribe([voice] {
        voice->ClosePopupEventTrack();
        voice->Cancel();
    });
    notification.confirmPopup = panel->parent();
}

// A row of the settings: an icon, a name and the "On" and "Off" buttons; returns them in that order.
std::pair<Button*, Button*> SwitchRow(Node& panel, const std::string& name, const std::string& icon, float y) {
    ViewKit::Sprite(panel, name + "Icon", icon, {-330.0f, y}, {96.0f, 96.0f});
    ViewKit::Label(panel, name + "Name", name, {-170.0f, y}, {220.0f, 70.0f}, 46.0f, Palette::kBark,
                   TextAlignment::Left);
    Button* on = ViewKit::PushButton(panel, name + "On", kSwitchLit, {70.0f, y}, {180.0f, 92.0f}, "On", 40.0f);
    Button* off = ViewKit::PushButton(panel, name + "Off", kSwitchUnlit, {270.0f, y}, {180.0f, 92.0f}, "Off", 40.0f);
    return {on, off};
}

SettingPopup* BuildSettings(Node& canvas, SoundManager& sound, const GameServices& services) {
    Node* panel = Dialog(canvas, "SettingsPopup", {900.0f, 1180.0f}, "Settings");
    auto* settings = panel->parent()->AddComponent<SettingPopup>();
    settings->popup = panel->parent();
    settings->system = services.system;
    settings->privacyPolicy = kPrivacyPolicyUrl;
    settings->teramsAndUse = kTermsOfUseUrl;
    settings->on_on = kSwitchLit;
    settings->on_off = kSwitchUnlit;
    settings->off_on = kSwitchOffLit;
    settings->off_off = kSwitchUnlit;

    SoundManager* audio = &sound;
    auto [musicOn, musicOff] = SwitchRow(*panel, "Music", "icons/music", 330.0f);
    musicOn->onClick.Subscribe([audio] { audio->MusicChange(true); });
    musicOff->onClick.Subscribe([audio] { audio->MusicChange(false); });
    auto [soundOn, soundOff] = SwitchRow(*panel, "Sound", "icons/sound", 170.0f);
    soundOn->onClick.Subscribe([audio] { audio->SoundChange(true); });
    soundOff->onClick.Subscribe([audio] { audio->SoundChange(false); });
    settings->music_On = musicOn->node()->GetComponent<Image>();
    settings->music_Off = musicOff->node()->GetComponent<Image>();
    settings->sound_On = soundOn->node()->GetComponent<Image>();
    settings->sound_Off = soundOff->node()->GetComponent<Image>();

    Button* signIn = ViewKit::PushButton(*panel, "SignInButton", "ui/button_blue", {0.0f, -10.0f}, {580.0f, 112.0f},
                                         "Sign In");
    signIn->onClick.Subscribe([settings] { settings->ClickOnSignIn(); });
    settings->signIn = signIn->node();
    Button* privacy = ViewKit::PushButton(*panel, "PrivacyButton", "ui/button_grey", {0.0f, -180.0f}, {580.0f, 100.0f},
                                          "Privacy Policy", 38.0f);
    privacy->onClick.Subscribe([settings] { settings->ClickOnPrivacyPolicy(); });
    Button* terms = ViewKit::PushButton(*panel, "TermsButton", "ui/button_grey", {0.0f, -310.0f}, {580.0f, 100.0f},
                                        "Terms of Use", 38.0f);
    terms->onClick.Subscribe([settings] { settings->ClickOnTermsOfUse(); });
    Body(*panel, "Version", "Quillfern 0.1 - every tree counts", {0.0f, -470.0f}, {700.0f, 50.0f}, 30.0f);
    CloseButton(*panel)->onClick.Subscribe([settings] { settings->Show(false); });
    sound.setting = settings;
    return settings;
}

PopupController* BuildSignIn(Node& canvas) {
    Node* panel = Dialog(canvas, "SignInPopup", {820.0f, 700.0f}, "");
    auto* dialog = panel->parent()->AddComponent<PopupController>();
    dialog->headerText = ViewKit::Label(*panel, "Header", "", {0.0f, 250.0f}, {700.0f, 80.0f}, 54.0f, Palette::kBark);
    dialog->messageText = Body(*panel, "Message", "", {0.0f, 80.0f}, {700.0f, 200.0f}, 38.0f);
    // Two slots; the dialog writes each slot's label into its first child.
    Button* first = ViewKit::PushButton(*panel, "Button0", "ui/button_green", {0.0f, -140.0f}, {460.0f, 112.0f});
    Button* second = ViewKit::PushButton(*panel, "Button1", "ui/button_grey", {0.0f, -270.0f}, {460.0f, 100.0f});
    for (Button* slot : {first, second}) {
        ViewKit::OutlinedLabel(*slot->node(), "Label", "", {0.0f, 4.0f}, {420.0f, 90.0f}, 44.0f);
    }
    dialog->buttons = {first, second};
    Node* whole = panel->parent();
    CloseButton(*panel)->onClick.Subscribe([whole] { whole->SetActive(false); });
    return dialog;
}

InfoScreenCotroller* BuildInfo(Node& canvas, GameManager& hub, const GameServices& services) {
    Node* panel = Dialog(canvas, "InfoScreen", {940.0f, 1480.0f}, "Real Trees");
    auto* info = panel->parent()->AddComponent<InfoScreenCotroller>();
    info->system = services.system;
    info->visitUsUrl = kVisitUsUrl;
    info->treePartnerUrl = kTreePartnerUrl;
    info->BigTreeIcon = ViewKit::Sprite(*panel, "BigTreeIcon", "real_tree", {0.0f, 420.0f}, {320.0f, 320.0f})->node();
    info->rawImage = ViewKit::Tint(*panel, "VideoSurface", Palette::kNight, {0.0f, 420.0f}, {820.0f, 460.0f})->node();
    Button* play = ViewKit::PushButton(*panel, "PlayButton", "ui/button_round", {250.0f, 300.0f}, {110.0f, 110.0f},
                                       "\u25B6", 50.0f);
    info->PlayButton = play->node();
    hub.infoScreenTreeCountText = ViewKit::Label(*panel, "TreeTotal", "0 <b>REAL</b> Trees", {0.0f, 170.0f},
                                                 {820.0f, 90.0f}, 64.0f, Palette::kLeaf);
    Body(*panel, "About",
         "Every tree coin you earn grows part of a real tree. When a whole tree is grown, our partner "
         "plants it. These are the trees players have planted together.",
         {0.0f, -90.0f}, {700.0f, 360.0f}, 36.0f);
    Button* visit = ViewKit::PushButton(*panel, "VisitUsButton", "ui/button_blue", {0.0f, -380.0f}, {580.0f, 110.0f},
                                        "Visit Us");
    visit->onClick.Subscribe([info] { info->ClickOnVisitUs(); });
    Button* partner = ViewKit::PushButton(*panel, "TreePartnerButton", "ui/button_green", {0.0f, -520.0f},
                                          {580.0f, 110.0f}, "Our Tree Partner");
    partner->onClick.Subscribe([info] { info->ClickOnOneTreePlanted(); });
    Node* whole = panel->parent();
    CloseButton(*panel)->onClick.Subscribe([info, whole] {
        info->ClosePopup();
        whole->SetActive(false);
    });
    return info;
}

// The milestone popup's view; its behaviour joins with the tree counter.
Node* BuildMilestone(Node& canvas) {
    Node* panel = Dialog(canvas, "MileStonePopup", {820.0f, 760.0f}, "Milestone!");
    ViewKit::Sprite(*panel, "Flag", "milestone_flag", {0.0f, 160.0f}, {150.0f, 200.0f});
    Image* coin = ViewKit::Sprite(*panel, "Coin", "tree_coin", {-80.0f, -60.0f}, {90.0f, 90.0f});
    ViewKit::Label(*coin->node(), "TreeCoin", "0", {150.0f, 0.0f}, {200.0f, 80.0f}, 56.0f, Palette::kBark,
                   TextAlignment::Left);
    ViewKit::PushButton(*panel, "OkayButton", "ui/button_green", {0.0f, -240.0f}, {360.0f, 112.0f}, "OK");
    return panel->parent();
}

}  // namespace

Node* BuildPopups(Node& root, GameSceneServices& scene, const GameServices& services) {
    Node* canvas = ViewKit::Group(root, "Popup Canvas", Layout::kCentre, Layout::kScreen, ViewKit::kCentre);
    BuildConfirm(*canvas, *scene.notification);
    scene.settings = BuildSettings(*canvas, *scene.sound, services);
    scene.settings->signinPopup = BuildSignIn(*canvas);
    scene.info = BuildInfo(*canvas, *scene.hub, services);
    scene.hub->mileStonePopup = BuildMilestone(*canvas);
    Node* onboarding = ViewKit::Group(*canvas, "OnBoardingScreen", {}, Layout::kScreen, ViewKit::kCentre);
    onboarding->SetActive(false);
    scene.hub->OnBoardingScreen = onboarding;
    // Over every dialog: a warning may follow a dialog's answer.
    BuildWarning(*canvas, *scene.notification);
    scene.hub->honeyCrystal = Template([](Node& parent) {
        Image* crystal = ViewKit::Sprite(parent, "HoneyCrystal", "honey_crystal", {0.0f, 120.0f}, {96.0f, 96.0f});
        crystal->node()->SetLocalScale(0.0f);
        return crystal->node();
    });
    return canvas;
}
