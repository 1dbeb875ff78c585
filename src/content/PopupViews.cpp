/*
 * Builds the playing scene's shared popups on one canvas: the confirmation, settings, sign-in,
 * information, page reader, introduction and warning. Each builder lays out a dialog, gives its
 * controller or the shared Notification the nodes to work with, and subscribes the buttons to it.
 * BuildPopups runs the builders in an order that does two jobs: a later popup lies over the
 * earlier ones, and a popup that needs another is built after it. Links that cross popups, such as
 * the page reader for settings and information, are made there once both ends exist.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/PopupEntrance.h"
#include "content/SelfClosingPanel.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "platform/engine/BackHandler.h"
#include "platform/engine/Button.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "shell/InfoScreenCotroller.h"
#include "world/OnboardingController.h"
#include "shell/Notification.h"
#include "shell/PageViewer.h"
#include "shell/PopupController.h"
#include "shell/SettingPopup.h"
#include "shell/SoundManager.h"

namespace {

// The game's own pages: the name each has on the server and in assets/pages, and its title.
struct PageEntry {
    const char* name;
    const char* title;
};
constexpr PageEntry kPrivacyPage{"privacy", "Privacy Policy"};
constexpr PageEntry kTermsPage{"terms", "Terms of Use"};
constexpr PageEntry kAboutPage{"about", "About Us"};
constexpr PageEntry kPartnerPage{"partner", "Our Tree Partner"};
// The page reader makes one view for each entry here. The name serves as the file name, as the key
// given to the reader and as the last argument for the web address, so all three must change
// together.
constexpr PageEntry kPages[] = {kPrivacyPage, kTermsPage, kAboutPage, kPartnerPage};
constexpr const char* kMissingPage = "This page is not available in this copy of the game.";

constexpr const char* kSwitchLit = "ui/button_green";
constexpr const char* kSwitchOffLit = "ui/button_orange";
constexpr const char* kSwitchUnlit = "ui/button_grey";

// The shipped text of a page: the view it scrolls in, and its type. A paragraph is given room for
// its lines at a generous mean letter width, so that the renderer never has to shrink it.
constexpr Vec2 kPageView{812.0f, 1150.0f};
constexpr float kPageFontSize = 34.0f;
// For the 34 point type this is 20.4, so a line across the 812 wide view is reckoned to hold 39
// letters; a line is 44.2 high.
constexpr float kPageLetterWidth = 0.6f * kPageFontSize;
constexpr float kPageLineHeight = 1.3f * kPageFontSize;
constexpr float kParagraphGap = 26.0f;
constexpr Vec2 kTopMiddle{0.5f, 1.0f};

// Builds the one-line message band and leaves it hidden. The label is empty at this point, so the
// band is sized from kWarningTextSize plus its padding, before the column places it on the canvas.
void BuildWarning(Node& canvas, Notification& notification) {
    // Sized to its text below.
    Button* panel = ViewKit::PushButton(canvas, "WarningPopup", "ui/ribbon", {});
    panel->node()->AddComponent<SelfClosingPanel>();
    notification.warning = ViewKit::OutlinedLabel(*panel->node(), "Warning", "", kWarningTextSize, 38.0f);
    LayoutBox::Of(notification.warning).Pad(kWarningBand).Fit(*panel->node());
    // High on the screen, above the middle of the tree where the player taps.
    LayoutBox::Column(0.0f, {LayoutBox::Spring().Fill(0.0f, 1.0f), LayoutBox::Of(panel),
                             LayoutBox::Spring().Fill(0.0f, 3.0f)})
        .Arrange(canvas);
    // The springs above split the free height one to three, so a quarter of it lies over the band
    // and three quarters under it.
    notification.warningPopup = panel->node();
    panel->node()->SetActive(false);
}

// Builds the yes-or-no question. The Notification holds what is being asked; the buttons just
// report the answer to it, and it gets the text label and the whole dialog to fill and show.
void BuildConfirm(Node& canvas, Notification& notification) {
    DialogView dialog = Dialog(canvas, "ConfirmPopup", "Are You Sure?", Closing::ByButton);
    Node& panel = *dialog.panel;
    Image* crystal = ViewKit::Sprite(panel, "Crystal", "honey_crystal", {120.0f, 120.0f});
    notification.confirm = Body(panel, "Confirm", "", {740.0f, 160.0f}, 42.0f);
    Button* yes = ViewKit::PushButton(panel, "YesButton", "ui/button_green", kAnswerButton, "Yes");
    Button* no = ViewKit::PushButton(panel, "NoButton", "ui/button_orange", kAnswerButton, "No");
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Of(crystal), LayoutBox::Of(notification.confirm).FillWidth(),
             LayoutBox::Row(kButtonGap, {LayoutBox::Of(yes), LayoutBox::Of(no)})});

    // The handlers copy this pointer, so the Notification must live as long as the dialog's
    // buttons.
    Notification* voice = &notification;
    auto answerNo = [voice] {
        voice->TrackNo();
        voice->Cancel();
    };
    yes->onClick.Subscribe([voice] { voice->Apply(); });
    no->onClick.Subscribe(answerNo);
    // Two ways of leaving are told apart: the first handler is tracked as a close, the second as a
    // "No". Both end in Cancel, so neither leaves the question open.
    ClosedBy(
        dialog,
        [voice] {
            voice->ClosePopupEventTrack();
            voice->Cancel();
        },
        answerNo);
    notification.confirmPopup = panel.parent();
}

// A row of the settings: an icon, a name and the "On" and "Off" buttons.
struct SwitchRow {
    Button* on = nullptr;
    Button* off = nullptr;
    LayoutBox row;
};

// Makes the four parts of a row but does not place them; the caller puts the returned row into its
// own layout. The name is both the shown label and the prefix of the node names: "Music" gives
// MusicIcon, MusicName, MusicOn and MusicOff.
SwitchRow Switch(Node& panel, const std::string& name, const std::string& icon) {
    Image* picture = ViewKit::Sprite(panel, name + "Icon", icon, {96.0f, 96.0f});
    Text* label =
        ViewKit::Label(panel, name + "Name", name, {220.0f, 70.0f}, 46.0f, Palette::kBark, TextAlignment::Left);
    Button* on = ViewKit::PushButton(panel, name + "On", kSwitchLit, kSwitchButton, "On", 40.0f);
    Button* off = ViewKit::PushButton(panel, name + "Off", kSwitchUnlit, kSwitchButton, "Off", 40.0f);
    // The label takes the spare width, which pushes the buttons to the right edge, so those of
    // both rows line up.
    LayoutBox row = LayoutBox::Row(kItemGap, {LayoutBox::Of(picture), LayoutBox::Of(label).FillWidth(),
                                              LayoutBox::Of(on), LayoutBox::Of(off)});
    return {on, off, row.FillWidth()};
}

// Builds the settings and links them with the sound manager in both directions: the switches call
// the manager, and the manager gets the popup through its setting field. The help button gets no
// handler here, as the introduction is built later.
SettingPopup* BuildSettings(Node& canvas, SoundManager& sound, const GameServices& services) {
    DialogView dialog = Dialog(canvas, "SettingsPopup", "Settings", Closing::ByButton);
    Node& panel = *dialog.panel;
    SwitchRow music = Switch(panel, "Music", "icons/music");
    SwitchRow effects = Switch(panel, "Sound", "icons/sound");
    // Side by side, so that the settings keep their height.
    constexpr Vec2 kHalfButton{390.0f, 112.0f};
    Button* signIn = ViewKit::PushButton(panel, "SignInButton", "ui/button_blue", kHalfButton, "Sign In");
    // Opens the introduction's pages again; wired once they exist.
    Button* help = ViewKit::PushButton(panel, "HelpButton", "ui/button_green", kHalfButton, "How to Play");
    Button* privacy =
        ViewKit::PushButton(panel, "PrivacyButton", "ui/button_grey", kLinkButton, "Privacy Policy", 38.0f);
    Button* terms = ViewKit::PushButton(panel, "TermsButton", "ui/button_grey", kLinkButton, "Terms of Use", 38.0f);
    Text* version = Body(panel, "Version", "Quillfern 0.1 - every tree counts", {700.0f, 50.0f}, 30.0f);
    Arrange(dialog, kScreenWidth,
            {music.row, effects.row, LayoutBox::Gap(kGroupGap),
             LayoutBox::Row(kItemGap, {LayoutBox::Of(signIn), LayoutBox::Of(help)}), LayoutBox::Of(privacy),
             LayoutBox::Of(terms), LayoutBox::Gap(kGroupGap), LayoutBox::Of(version)});

    auto* settings = panel.parent()->AddComponent<SettingPopup>();
    settings->popup = panel.parent();
    settings->system = services.system;
    settings->privacyPolicy = PageViewer::Address(services.pagesAddress, kPrivacyPage.name);
    settings->teramsAndUse = PageViewer::Address(services.pagesAddress, kTermsPage.name);
    // The sprites for a switch's two buttons. The lit "On" is green and the lit "Off" orange,
    // while both share grey when unlit; the rows are first built as if switched on.
    settings->on_on = kSwitchLit;
    settings->on_off = kSwitchUnlit;
    settings->off_on = kSwitchOffLit;
    settings->off_off = kSwitchUnlit;

    SoundManager* audio = &sound;
    music.on->onClick.Subscribe([audio] { audio->MusicChange(true); });
    music.off->onClick.Subscribe([audio] { audio->MusicChange(false); });
    effects.on->onClick.Subscribe([audio] { audio->SoundChange(true); });
    effects.off->onClick.Subscribe([audio] { audio->SoundChange(false); });
    // The controller gets the images on the button nodes, not the buttons, since a change of state
    // is shown by changing the picture.
    settings->music_On = music.on->node()->GetComponent<Image>();
    settings->music_Off = music.off->node()->GetComponent<Image>();
    settings->sound_On = effects.on->node()->GetComponent<Image>();
    settings->sound_Off = effects.off->node()->GetComponent<Image>();

    signIn->onClick.Subscribe([settings] { settings->ClickOnSignIn(); });
    settings->signIn = signIn->node();
    privacy->onClick.Subscribe([settings] { settings->ClickOnPrivacyPolicy(); });
    terms->onClick.Subscribe([settings] { settings->ClickOnTermsOfUse(); });
    ClosedBy(dialog, [settings] { settings->Show(false); });
    sound.setting = settings;
    return settings;
}

// Builds a dialog whose header, message and button labels all start empty, as the controller fills
// them for each use. The dialog's own title is left blank for that reason, and the header is a
// separate label.
PopupController* BuildSignIn(Node& canvas) {
    DialogView dialog = Dialog(canvas, "SignInPopup", "", Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* popup = panel.parent()->AddComponent<PopupController>();
    popup->headerText = ViewKit::Label(panel, "Header", "", {480.0f, 80.0f}, 54.0f, Palette::kBark);
    popup->messageText = Body(panel, "Message", "", {700.0f, 200.0f}, 38.0f);
    // Two slots; the dialog writes each slot's label into its first child.
    Button* first = ViewKit::PushButton(panel, "Button0", "ui/button_green", {460.0f, 112.0f});
    Button* second = ViewKit::PushButton(panel, "Button1", "ui/button_grey", {460.0f, 100.0f});
    std::vector<LayoutBox> rows{LayoutBox::Of(popup->headerText).FillWidth(),
                                LayoutBox::Of(popup->messageText).FillWidth()};
    for (Button* slot : {first, second}) {
        // The buttons are made without a text of their own so that this label is their first
        // child. Adding anything to a slot before it would send the controller's text to the wrong
        // node.
        Text* label = ViewKit::OutlinedLabel(*slot->node(), "Label", "", {}, 44.0f);
        rows.push_back(LayoutBox::Of(slot).Holding(LayoutBox::Of(label).Fill().Pad(kButtonFace)));
    }
    Arrange(dialog, kDialogWidth, std::move(rows));
    // The order is the slot number: the green button is slot 0, the grey one slot 1.
    popup->buttons = {first, second};
    Node* whole = panel.parent();
    ClosedBy(dialog, [whole] { whole->SetActive(false); });
    return popup;
}

// Builds the information screen. Its controller sits on the dialog's outer node, which is also the
// node that is hidden on closing and the one later handed to the introduction.
InfoScreenCotroller* BuildInfo(Node& canvas, GameManager& hub, const GameServices& services) {
    DialogView dialog = Dialog(canvas, "InfoScreen", "Real Trees", Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* info = panel.parent()->AddComponent<InfoScreenCotroller>();
    info->system = services.system;
    info->visitUsUrl = PageViewer::Address(services.pagesAddress, kAboutPage.name);
    info->treePartnerUrl = PageViewer::Address(services.pagesAddress, kPartnerPage.name);
    Image* tree = ViewKit::Sprite(panel, "BigTreeIcon", "real_tree", {320.0f, 320.0f});
    Image* video = ViewKit::Tint(panel, "VideoSurface", Palette::kNight, {820.0f, 460.0f});
    // Its width is used again below as a gap on the tree's other side: 110 + 320 + 110 makes a row
    // of 540 with the tree exactly in its middle.
    Button* play = ViewKit::PushButton(panel, "PlayButton", "ui/button_round", {110.0f, 110.0f}, "\u25B6", 50.0f);
    info->BigTreeIcon = tree->node();
    info->rawImage = video->node();
    info->PlayButton = play->node();
    // This label belongs to the hub, not to this screen's controller; the text given here is just
    // what stands there until the hub has a count.
    hub.infoScreenTreeCountText =
        ViewKit::Label(panel, "TreeTotal", "0 <b>REAL</b> Trees", {820.0f, 90.0f}, 64.0f, Palette::kLeaf);
    Text* about = Body(panel, "About",
                       "Every tree coin you earn grows part of a real tree. When a whole tree is grown, our partner "
                       "plants it. These are the trees players have planted together.",
                       {700.0f, 300.0f}, 36.0f);
    Button* visit = ViewKit::PushButton(panel, "VisitUsButton", "ui/button_blue", kWideButton, "Visit Us");
    Button* partner =
        ViewKit::PushButton(panel, "TreePartnerButton", "ui/button_green", kWideButton, "Our Tree Partner");
    // Opens the leaderboard, whose builder wires it.
    Button* leaderboard =
        ViewKit::PushButton(panel, "LeaderboardButton", "ui/button_orange", kWideButton, "Leaderboard");
    // The video and the tree that stands in for it share one place; the play button waits at the
    // tree's foot, on its right.
    LayoutBox picture = LayoutBox::Overlay(
        {LayoutBox::Of(video),
         LayoutBox::Row(0.0f, {LayoutBox::Gap(play->node()->size().x), LayoutBox::Of(tree),
                               LayoutBox::Of(play).Align(Edge::Bottom)})});
    Arrange(dialog, kScreenWidth,
            {picture, LayoutBox::Of(hub.infoScreenTreeCountText).FillWidth(), LayoutBox::Of(about),
             LayoutBox::Of(visit), LayoutBox::Of(partner), LayoutBox::Of(leaderboard)});

    visit->onClick.Subscribe([info] { info->ClickOnVisitUs(); });
    partner->onClick.Subscribe([info] { info->ClickOnOneTreePlanted(); });
    Node* whole = panel.parent();
    // The controller's own closing runs first, while the screen is still active; hiding the node
    // comes last.
    ClosedBy(dialog, [info, whole] {
        info->ClosePopup();
        whole->SetActive(false);
    });
    return info;
}

// The paragraphs of a page's text: split at blank lines, the lines within one joined.
std::vector<std::string> Paragraphs(const std::string& text) {
    // For example "a\nb\n\nc" gives "a b" and "c". Empty text, or text of blank lines alone, gives
    // an empty list, which PageView treats as a missing page.
    std::vector<std::string> paragraphs;
    std::string current;
    std::size_t start = 0;
    // Equality is allowed so that text ending in a line break still yields its empty last line;
    // find then returns npos and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Files with Windows line endings leave a carriage return here, which would otherwise end
        // up inside the joined paragraph.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A line of spaces or tabs counts as blank. Several in a row add no empty paragraphs,
        // because a paragraph is stored just when it has text.
        if (line.find_first_not_of(" \t") == std::string::npos) {
            if (!current.empty()) {
                paragraphs.push_back(current);
            }
            current.clear();
        } else {
            current += current.empty() ? line : " " + line;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // The last paragraph has no blank line after it when the text simply ends, so it is stored
    // here.
    if (!current.empty()) {
        paragraphs.push_back(current);
    }
    return paragraphs;
}

// Room for a paragraph's lines across width.
float ParagraphHeight(const std::string& text, float width) {
    std::size_t letters = 0;
    for (unsigned char byte : text) {
        // Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are
        // skipped, so an accented letter of two bytes counts once.
        letters += (byte & 0xC0u) != 0x80u ? 1 : 0;
    }
    // Whole letters per line, and at least one, so that a width below one letter cannot lead to a
    // division by zero.
    float perLine = std::max(1.0f, std::floor(width / kPageLetterWidth));
    // A started line counts as a full one: 100 letters at 39 to a line give 2.56, so 3 lines and a
    // height of 132.6.
    return std::ceil(static_cast<float>(letters) / perLine) * kPageLineHeight;
}

// One page's shipped text in a scroll area of its own, its top at the view's top.
ScrollArea* PageView(Node& panel, const PageEntry& page, const std::string& folder) {
    // Builds the view for one page from the file named after it in folder. A view comes back even
    // when the file is missing, so the reader has an entry for each page.
    std::filesystem::path file = std::filesystem::path(folder) / (std::string(page.name) + ".txt");
    std::optional<std::string> text = ReadWholeFile(file);
    // A file that can be read but holds no paragraph is handled like one that cannot. The text is
    // then replaced by the notice, so at least one paragraph is laid out below.
    if (!text || Paragraphs(*text).empty()) {
        Log::Get().error("The page \"{0}\" could not be read from {1}", page.name, file.string());
        text = kMissingPage;
    }
    Node* view = ViewKit::Group(panel, std::string(page.name) + "Page", {}, kPageView, ViewKit::kCentre);
    auto* scroll = view->AddComponent<ScrollArea>();
    // The content hangs from its top middle at half the view's height, 575 above the centre, so
    // the text begins at the view's top edge and grows downward.
    Node* content = ViewKit::Group(*view, "Content", {0.0f, kPageView.y * 0.5f}, {}, kTopMiddle);
    scroll->content = content;
    std::vector<LayoutBox> paragraphs;
    for (const std::string& paragraph : Paragraphs(*text)) {
        // The height has to be settled before the column is fitted, since the column stacks the
        // labels by their given sizes.
        Text* label = Body(*content, "Paragraph" + std::to_string(paragraphs.size()), paragraph,
                           {kPageView.x, ParagraphHeight(paragraph, kPageView.x)}, kPageFontSize);
        label->alignment = TextAlignment::TopLeft;
        paragraphs.push_back(LayoutBox::Of(label));
    }
    LayoutBox::Column(kParagraphGap, std::move(paragraphs)).Fit(*content, {kPageView.x, 0.0f});
    // The views of all pages share one place, so each starts hidden; otherwise their texts would
    // lie over one another.
    view->SetActive(false);
    return scroll;
}

// The popup that shows a page's shipped text when there is no server to open it from.
PageViewer* BuildPages(Node& canvas, const GameServices& services) {
    // The title is the shown page's.
    DialogView dialog = Dialog(canvas, "PagePopup", kPrivacyPage.title, Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* viewer = panel.parent()->AddComponent<PageViewer>();
    viewer->popup = panel.parent();
    // The reader gets the dialog's title label so that it can replace the title; the privacy title
    // given above is just a starting value.
    viewer->titleText = dialog.title;
    viewer->system = services.system;
    std::vector<LayoutBox> views;
    for (const PageEntry& page : kPages) {
        ScrollArea* view = PageView(panel, page, services.pagesFolder);
        viewer->pages.push_back({page.name, page.title, view});
        views.push_back(LayoutBox::Of(view));
    }
    Arrange(dialog, kScreenWidth, {LayoutBox::Overlay(std::move(views))});
    ClosedBy(dialog, [viewer] { viewer->Close(); });
    return viewer;
}

}  // namespace

// Returns the canvas that holds the popups. The scene's notification, sound and hub are
// dereferenced here, so they must be set beforehand; the settings and information controllers are
// stored in the scene on the way.
Node* BuildPopups(Node& root, GameSceneServices& scene, const GameServices& services) {
    Node* canvas = ViewKit::Group(root, "Popup Canvas", Layout::kCentre, Layout::kScreen, ViewKit::kCentre);
    BuildConfirm(*canvas, *scene.notification);
    scene.settings = BuildSettings(*canvas, *scene.sound, services);
    scene.settings->signinPopup = BuildSignIn(*canvas);
    BuildSignInForm(*canvas, *scene.settings);
    scene.info = BuildInfo(*canvas, *scene.hub, services);
    // Over the screens that open its pages.
    PageViewer* pages = BuildPages(*canvas, services);
    scene.settings->pages = pages;
    scene.info->pages = pages;
    Node* onboarding = ViewKit::Group(*canvas, "OnBoardingScreen", {}, Layout::kScreen, ViewKit::kCentre);
    // Hidden before BuildOnboarding puts the controller on it, so that building the introduction
    // does not show it.
    onboarding->SetActive(false);
    scene.hub->OnBoardingScreen = onboarding;
    OnboardingController* pagesOfHelp = BuildOnboarding(*onboarding, *scene.info->node());
    SettingPopup* settings = scene.settings;
    // The button was made inside BuildSettings and is found again by its node name. If that name
    // changes on one side alone, the button stays visible but does nothing.
    Node* helpNode = settings->popup->Find("HelpButton");
    if (Button* help = helpNode != nullptr ? helpNode->GetComponent<Button>() : nullptr) {
        // The settings close first, as the introduction takes their place. ScreenClass is set
        // before the node is activated, so the controller already has it when the pages appear.
        help->onClick.Subscribe([settings, pagesOfHelp] {
            settings->Show(false);
            pagesOfHelp->ScreenClass = "HelpOnboarding";
            pagesOfHelp->node()->SetActive(true);
        });
    }
    // Over every dialog: a warning may follow a dialog's answer.
    BuildWarning(*canvas, *scene.notification);
    // A recipe, not a node: it makes a crystal under whichever parent it is given. The crystal
    // starts at scale 0, so it is unseen until something scales it up.
    scene.hub->honeyCrystal = Template([](Node& parent) {
        Image* crystal = ViewKit::Sprite(parent, "HoneyCrystal", "honey_crystal", {0.0f, 120.0f}, {96.0f, 96.0f});
        crystal->node()->SetLocalScale(0.0f);
        return crystal->node();
    });
    return canvas;
}
