#include "content/AdClipView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/DialogKit.h"
#include "content/Layout.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/HouseAdClip.h"
#include "platform/engine/BackHandler.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"

namespace {

// The little world in which the tree grows, and what stands in it.
constexpr Vec2 kWindowSize{812.0f, 860.0f};
constexpr Vec2 kHillsSize{812.0f, 300.0f};
constexpr Vec2 kGroundSize{812.0f, 150.0f};
// The grass line of the ground picture, where the tree and the weasel stand.
constexpr float kGrassY = 110.0f;
constexpr Vec2 kTreeSize{520.0f, 520.0f};
// The seedling the clip starts from, as a share of the grown tree.
constexpr float kSeedlingScale = 0.12f;
constexpr Vec2 kWeaselSize{150.0f, 150.0f};
constexpr float kWeaselX = -250.0f;
constexpr Vec2 kToucanSize{200.0f, 150.0f};
// The toucan crosses the sky once per clip, this high above the window's middle.
constexpr float kToucanY = 280.0f;

constexpr float kTitleFont = 52.0f;
constexpr Vec2 kCaptionSize{780.0f, 110.0f};
constexpr float kCaptionFont = 38.0f;
constexpr Vec2 kBarSize{700.0f, 64.0f};
constexpr Vec2 kCountdownSize{700.0f, 70.0f};
constexpr float kCountdownFont = 46.0f;
// How much wider and taller than the canvas the backdrop is.
constexpr Vec2 kBleed{16.0f, 16.0f};
// The close button keeps clear of the screen's corner, where phones round off or notch.
constexpr float kScreenMargin = 48.0f;

constexpr const char* kTitle = "Plant with us";
constexpr const char* kCaption = "Watch the seedling grow: your reward comes when it is a tree.";

std::string CountdownText(double secondsLeft) {
    // Summed frame times land a hair off the whole second they mean.
    int whole = static_cast<int>(std::ceil(secondsLeft - kPlayTimeTolerance));
    return whole > 0 ? "Reward in " + std::to_string(whole) + " s" : "Reward earned!";
}

// The window onto the growing tree, and the parts of it that the countdown moves.
struct ClipWindow {
    Node* window = nullptr;
    Node* tree = nullptr;
    Node* toucan = nullptr;
};

ClipWindow BuildWindow(Node& panel) {
    ClipWindow parts;
    parts.window = ViewKit::Group(panel, "Window", {}, kWindowSize, ViewKit::kCentre);
    Node& window = *parts.window;
    float bottom = -kWindowSize.y * 0.5f;
    ViewKit::Sprite(window, "Sky", "sky", kWindowSize);
    ViewKit::Sprite(window, "Hills", "hills", {0.0f, bottom + kHillsSize.y * 0.5f + 60.0f}, kHillsSize);
    ViewKit::Sprite(window, "Ground", "ground", {0.0f, bottom + kGroundSize.y * 0.5f}, kGroundSize);
    parts.tree = ViewKit::Sprite(window, "Tree", "real_tree", {0.0f, bottom + kGrassY}, kTreeSize)->node();
    parts.tree->SetPivot(ViewKit::kFeet);
    parts.tree->SetLocalScale(kSeedlingScale);
    ViewKit::Figure(window, "Weasel", "weasel", "idle", {kWeaselX, bottom + kGrassY}, kWeaselSize);
    parts.toucan = ViewKit::Figure(window, "Toucan", "toucan", "flight_normal", {}, kToucanSize);
    return parts;
}

// Where the countdown has got to, in the growing tree, the toucan's flight, the bar and the text.
void ShowCountdown(const ClipWindow& parts, Image& fill, Text& countdown, double secondsLeft, double played) {
    float share = static_cast<float>(std::clamp(played, 0.0, 1.0));
    // Eases out: the seedling shoots up first, then fills out.
    float grown = 1.0f - (1.0f - share) * (1.0f - share);
    parts.tree->SetLocalScale(kSeedlingScale + (1.0f - kSeedlingScale) * grown);
    // Within the window: nothing clips what strays over the panel's frame.
    float span = kWindowSize.x - kToucanSize.x;
    parts.toucan->SetLocalPosition({-span * 0.5f + span * share, kToucanY});
    fill.fillAmount = share;
    countdown.text = CountdownText(secondsLeft);
}

Node* BuildClip(Node& stage) {
    Node* view = ViewKit::Group(stage, "HouseAdClip", Layout::kCentre, Layout::kScreen, ViewKit::kCentre);
    auto* clip = view->AddComponent<HouseAdClip>();
    // Takes the taps meant for the game below: the clip ends by its close button only. It reaches
    // past the canvas so that no rounded edge pixel lets the game show through.
    ViewKit::Tint(*view, "Backdrop", Palette::kNight, Layout::kScreen + kBleed)->node()->AddComponent<Button>();

    Node& panel = *ViewKit::Sprite(*view, "Panel", "ui/panel", {})->node();
    Image* ribbon = ViewKit::Sprite(panel, "Ribbon", "ui/ribbon", kRibbonSize);
    Text* title = ViewKit::OutlinedLabel(*ribbon->node(), "Title", kTitle, kTitleSize, kTitleFont);
    ClipWindow parts = BuildWindow(panel);
    Text* caption = Body(panel, "Caption", kCaption, kCaptionSize, kCaptionFont);
    Image* bar = ViewKit::Sprite(panel, "Progress", "ui/progress_frame", kBarSize);
    Image* fill = ViewKit::Sprite(*bar->node(), "Fill", "ui/progress_fill", kBarSize);
    fill->fillAmount = 0.0f;
    Text* countdown = ViewKit::Label(panel, "Countdown", "", kCountdownSize, kCountdownFont, Palette::kLeaf);
    LayoutBox::Column(kRowSpacing, {LayoutBox::Of(ribbon).FillWidth().Holding(LayoutBox::Of(title).Fill().Pad(kRibbonBand)),
                                    LayoutBox::Of(*parts.window), LayoutBox::Of(caption), LayoutBox::Of(bar),
                                    LayoutBox::Of(countdown)})
        .Pad({kPanelInset, kRibbonInset, kPanelInset, kPanelInset})
        .Fit(panel, {kScreenWidth, 0.0f});

    Button* close = ViewKit::PushButton(*view, "CloseButton", "ui/button_close", kCloseSize);
    LayoutBox::Overlay({LayoutBox::Of(close).Align(Edge::TopRight).Pad(Padding::All(kScreenMargin))}).Arrange(*view);
    close->onClick.Subscribe(*clip, [clip] { clip->Close(); });
    view->AddComponent<BackHandler>()->onBack.Subscribe(*clip, [clip] { clip->Close(); });

    clip->showCountdown = [parts, fill, countdown](double secondsLeft, double played) {
        ShowCountdown(parts, *fill, *countdown, secondsLeft, played);
    };
    return view;
}

}  // namespace

void BuildAdClip(Node& root, AdNetwork* network) {
    if (network != nullptr) {
        network->OfferStage(root, Template(&BuildClip));
    }
}
