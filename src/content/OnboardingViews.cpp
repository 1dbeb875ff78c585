/*
 * Builds the introduction: a strip of pages side by side, a row of page dots, and the skip and
 * next buttons, all driven by one controller on the screen's node. The page table sets both the
 * number of pages and the number of dots, so a new entry needs no other change here. While
 * building, the controller's lists are filled in page order, so that the same index means the same
 * page in pages, textAnimations and pagination.
 */
#include <string>
#include <vector>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/BackHandler.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/SwipeHandler.h"
#include "platform/engine/Text.h"
#include "world/OnboardingController.h"
#include "world/PlayerInput.h"

namespace {

// One introduction page: its title, what it shows, and the one or two lines of its speech box.
struct PageContent {
    const char* title;
    const char* picture;
    // A figure's animation, or nullptr when the picture is a still sprite.
    const char* animation;
    Vec2 pictureSize;
    // Each entry becomes a label of its own, 150 high. Two take 300 of the speech box's 420, which
    // leaves 120 for the row spacing and both insets; a third would not fit.
    std::vector<const char*> lines;
};

const std::vector<PageContent> kPages = {
    {"Welcome to Quillfern", "logo", nullptr, {720.0f, 448.0f},
     {"Grow a fruit tree, branch by branch.", "The trees you grow here help plant real ones."}},
    {"Harvest", "weasel", "take_fruit", {360.0f, 360.0f},
     {"Tap a branch: its weasels pick the fruit and drop it in the branch's box."}},
    {"The Lift", "monkey", "idle_basket_full", {380.0f, 380.0f},
     {"Tap the monkey lift: it carries the boxes down to the silo."}},
    {"Sell and Grow", "seller", "walk_fruit", {360.0f, 360.0f},
     {"At the silo, sellers turn fruit into money for upgrades and new branches.",
      "Hire fairies, and they run a station for you."}},
    {"Real Trees", "real_tree", nullptr, {420.0f, 420.0f},
     {"Earn tree coins as you play: every 100 tree coins plant a real tree.",
      "See how many trees everyone has planted together."}},
};

constexpr Vec2 kPageSize{960.0f, 1300.0f};
constexpr Vec2 kTitleLabel{900.0f, 110.0f};
constexpr Vec2 kSpeechBox{900.0f, 420.0f};
constexpr Vec2 kLineSize{780.0f, 150.0f};
constexpr float kLineFont = 44.0f;
constexpr float kDotGap = 48.0f;
// Below the pages: a page is 1300 high and centred at y 60, so it ends at 60 - 650 = -590. The
// buttons, 112 high around -830, reach up to -774, so the dots at -700 stand clear of both.
constexpr float kDotY = -700.0f;
constexpr float kButtonY = -830.0f;
constexpr Vec2 kPageButton{380.0f, 112.0f};
constexpr Color kDotUnlit{1.0f, 1.0f, 1.0f, 0.45f};
// A white disc, tinted by the dot's colour.
constexpr const char* kDotSprite = "ui/dot";

// Builds one page under strip and records its speech box and line labels in speech, in reading
// order. Pages stand kPageSpacing apart: index 0 is at x 0, index 2 at twice the spacing.
Node* BuildPage(Node& strip, int index, const PageContent& content, OnboardingController::Animations& speech) {
    Node* page = ViewKit::Group(strip, "Page" + std::to_string(index + 1),
                                {OnboardingController::kPageSpacing * static_cast<float>(index), 60.0f}, kPageSize,
                                ViewKit::kCentre);
    Text* title = ViewKit::OutlinedLabel(*page, "Title", content.title, kTitleLabel, 76.0f);
    // Either branch yields a node named "Picture", so the layout below need not know whether the
    // picture moves.
    Node* picture = content.animation != nullptr
                        ? ViewKit::Figure(*page, "Picture", content.picture, content.animation, {}, content.pictureSize)
                        : ViewKit::Sprite(*page, "Picture", content.picture, content.pictureSize)->node();
    Image* box = ViewKit::Sprite(*page, "MessageBox", "ui/panel", kSpeechBox);
    speech.MessageBox = box->node();
    std::vector<LayoutBox> lines;
    for (std::size_t i = 0; i < content.lines.size(); ++i) {
        Text* line = Body(*box->node(), "Line" + std::to_string(i + 1), content.lines[i], kLineSize, kLineFont);
        speech.textAnimations.push_back(line);
        lines.push_back(LayoutBox::Of(line));
    }
    LayoutBox::Column(kRowSpacing, std::move(lines)).Pad(Padding::All(kPanelInset)).Arrange(*box->node());
    // The two springs share the height left over, so the title stays at the top, the speech box at
    // the bottom, and the picture midway between them whatever its own height.
    LayoutBox::Column(kGroupGap * 2.0f, {LayoutBox::Of(title), LayoutBox::Spring(), LayoutBox::Of(*picture),
                                         LayoutBox::Spring(), LayoutBox::Of(box)})
        .Arrange(*page);
    return page;
}

}  // namespace

// Fills screen and returns the controller added to it. The controller keeps a pointer to
// infoScreen, so that node must exist already and outlive the introduction. Children are added
// from back to front: backdrop, pages, dots, buttons.
OnboardingController* BuildOnboarding(Node& screen, Node& infoScreen) {
    // Over the tree, which starts behind the pages: the backdrop takes every tap meant for it.
    Image* backdrop = ViewKit::Tint(screen, "Backdrop", Palette::kNight, {}, Layout::kScreen);
    backdrop->node()->AddComponent<Button>();
    // Holds just the pages. The dots and buttons are children of the screen itself, so they stay
    // in place when the pages move.
    Node* strip = ViewKit::Group(screen, "Pages", {}, {}, ViewKit::kCentre);

    auto* onboarding = screen.AddComponent<OnboardingController>();
    onboarding->InfoScreen = &infoScreen;
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        // The reference is used within this turn of the loop and not kept, since the next
        // emplace_back may move the elements.
        OnboardingController::Animations& speech = onboarding->textAnimations.emplace_back();
        onboarding->pages.push_back(BuildPage(*strip, static_cast<int>(i), kPages[i], speech));
    }

    // Centres the row of dots on x 0. With five pages the first is at -48 * 0.5 * 4 = -96, and the
    // rest follow at -48, 0, 48 and 96.
    float firstDot = -kDotGap * 0.5f * static_cast<float>(kPages.size() - 1);
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        Vec2 place{firstDot + kDotGap * static_cast<float>(i), kDotY};
        std::string number = std::to_string(i + 1);
        ViewKit::Sprite(screen, "Dot" + number, kDotSprite, place, {24.0f, 24.0f})->color = kDotUnlit;
        // Larger than the unlit dot and added after it at the same place, so it covers that dot
        // when shown. The controller gets the lit dots alone; the unlit ones stay as they are.
        Image* lit = ViewKit::Sprite(screen, "LitDot" + number, kDotSprite, place, {32.0f, 32.0f});
        onboarding->pagination.push_back(lit->node());
    }

    Button* skip = ViewKit::PushButton(screen, "SkipButton", "ui/button_grey", {-230.0f, kButtonY}, kPageButton, "Skip");
    Button* next = ViewKit::PushButton(screen, "NextButton", "ui/button_green", {230.0f, kButtonY}, kPageButton, "Next");
    skip->onClick.Subscribe([onboarding] { onboarding->TrackSkipOnboarding(); });
    next->onClick.Subscribe([onboarding] { onboarding->MoveLeft(); });
    // Back leaves the pages as the skip button does: a player can always get to the game.
    screen.AddComponent<BackHandler>()->onBack.Subscribe([onboarding] { onboarding->TrackSkipOnboarding(); });
    screen.AddComponent<SwipeHandler>();
    screen.AddComponent<PlayerInput>();
    return onboarding;
}
