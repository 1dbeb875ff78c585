#include <algorithm>
#include <cstdint>
#include <string>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "world/DailyFreeSpin.h"
#include "world/FreeSpinScreenController.h"
#include "world/SpinWheelScreenController.h"
#include "world/ToucanController.h"
#include "world/ToucanHandler.h"

namespace {

// The toucans cross the upper half of the tree's window, above the branches the player taps most.
constexpr Vec2 kToucanLane{Layout::kWidth * 0.5f, 1130.0f};
constexpr Vec2 kToucanSize{200.0f, 150.0f};
// The basket hangs under the bird's body, around its feet; its tap area is a little larger than the basket.
constexpr Vec2 kBasketAt{-4.0f, 4.0f};
constexpr Vec2 kBasketArea{110.0f, 100.0f};
constexpr Vec2 kOfferPicture{260.0f, 195.0f};

// A toucan: the animated figure, and its tap areas on the bird and on its basket, which the
// toucan moves to the layer under the tree's buttons.
Node* MakeToucan(Node& parent) {
    Node* bird = ViewKit::Figure(parent, "FlyingToucan", "toucan", ToucanHandler::kFlightNormal, {}, kToucanSize);
    auto* toucan = bird->AddComponent<ToucanHandler>();
    toucan->myTransfrom = bird;
    toucan->toucanAnim = bird->GetComponent<Animator>();
    Node* area = ViewKit::Group(*bird, "ToucanTap", {}, kToucanSize, ViewKit::kFeet);
    toucan->tapArea = area;
    toucan->toucanButton = area->AddComponent<Button>();
    Node* basket = ViewKit::Group(*area, "Basket", kBasketAt, kBasketArea, ViewKit::kCentre);
    toucan->basketButton = basket->AddComponent<Button>();
    basket->SetActive(false);
    toucan->toucanButton->onClick.Subscribe([toucan] {
        toucan->ClickOnToucan();
        toucan->TrackEvent();
    });
    toucan->basketButton->onClick.Subscribe([toucan] { toucan->CatchBasket(); });
    return bird;
}

FreeSpinScreenController* BuildOffer(Node& popups, SpinWheelScreenController* spin) {
    DialogView dialog = Dialog(popups, "FreeSpinScreen", "Free Spin!", Closing::ByButton);
    Node& panel = *dialog.panel;
    Node* whole = panel.parent();
    auto* offer = whole->AddComponent<FreeSpinScreenController>();
    offer->spinScreen = spin;
    Image* picture = ViewKit::Sprite(panel, "ToucanPicture", "toucan_basket", kOfferPicture);
    offer->totalCatchToucanText =
        ViewKit::Label(panel, "CatchNumber", "CATCH #1", {600.0f, 90.0f}, 64.0f, Palette::kLeaf);
    Text* instruction = Body(panel, "Instruction",
                             "Toucans fly past now and then. Tap the basket one carries to catch a free spin.",
                             {720.0f, 110.0f}, 36.0f);
    offer->instruction = instruction->node();
    Button* free = ViewKit::PushButton(panel, "FreeSpinClaimButton", "ui/button_green", kWideButton, "Claim Free Spin");
    Button* claim = ViewKit::PushButton(panel, "FreeSpinVideoClaimButton", "ui/button_blue", kWideButton, "Claim");
    Button* skip = ViewKit::PushButton(panel, "FreeSpinSkipButton", "ui/button_grey", kLinkButton, "Skip", 40.0f);
    offer->FreeButton = free->node();
    offer->claimButton = claim->node();
    claim->node()->SetActive(false);
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Of(picture), LayoutBox::Of(offer->totalCatchToucanText).FillWidth(),
             LayoutBox::Of(instruction).FillWidth(), LayoutBox::Overlay({LayoutBox::Of(free), LayoutBox::Of(claim)}),
             LayoutBox::Of(skip)});
    free->onClick.Subscribe([offer] { offer->ClickOnFreeClaim(); });
    claim->onClick.Subscribe([offer] { offer->ClickOnFreeClaim(); });
    skip->onClick.Subscribe([offer] { offer->ClickOnSkip(); });
    ClosedBy(dialog, [offer] { offer->ClickOnSkip(); });
    return offer;
}

}  // namespace

void BuildFreeSpins(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    GameManager* hub = scene.hub;
    SpinWheelScreenController* spin = scene.spin;

    auto* daily = root.AddChild("DailyFreeSpin")->AddComponent<DailyFreeSpin>();
    daily->store = services.store;
    daily->clock = services.clock;
    daily->spinScreen = spin;
    hub->onBranchCountChange.Subscribe([daily](int count) { daily->BranchCountChanged(count); });

    FreeSpinScreenController* offer = BuildOffer(popups, spin);
    // Over the wheel it opens, under the warnings.
    if (Node* warning = popups.FindPath("WarningPopup")) {
        offer->node()->SetSiblingIndex(std::max(0, warning->GetSiblingIndex()));
    }

    // The toucans fly over the tree; their tap areas lie behind it, so that a tap meant for a
    // branch, the lift or the barrier reaches it and the toucans take the taps between them.
    Node* lane = ViewKit::Group(root, "ToucanLayer", kToucanLane, {Layout::kWidth, 0.0f}, ViewKit::kCentre);
    Node* taps = ViewKit::Group(root, "ToucanTapLayer", kToucanLane, {Layout::kWidth, 0.0f}, ViewKit::kCentre);
    if (Node* sky = root.FindPath("Background")) {
        taps->SetSiblingIndex(sky->GetSiblingIndex() + 1);
    }
    auto* toucans = root.AddChild("ToucanController")->AddComponent<ToucanController>();
    toucans->Toucan = Template(MakeToucan);
    toucans->toucanParent = lane;
    toucans->tapLayer = taps;
    toucans->freeSpinScreen = offer;
    toucans->store = services.store;
    // Apart from the game's shared draws, so that toucans change no fairy a seeded run hires;
    // the run's seed repeats them, and otherwise the clock makes every launch differ and a test's
    // clock repeat.
    constexpr std::uint64_t kToucanStream = 0x70C4A5u;
    if (services.seed) {
        toucans->seed = *services.seed ^ kToucanStream;
    } else if (services.clock != nullptr) {
        toucans->seed = static_cast<std::uint64_t>(services.clock->UnixTime() * 1000.0);
    }
    hub->onBranchCountChange.Subscribe([toucans](int count) { toucans->BranchCountChanged(count); });
}
