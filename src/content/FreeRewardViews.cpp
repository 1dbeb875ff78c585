/*
 * Builds the popup that gives crystals for free and the pool of flying coins. BuildFreeRewards
 * creates the offer and the pool, stores both in the scene's services, and then hangs the popup on
 * the crystal counter in the header, which must already be built. While the popup is open,
 * FreeCrystalView reads the offer on every update and rewrites the buttons' pictures and the
 * status lines. Taps go the other way, from the buttons straight to the offer.
 */
#include <string>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/LayoutBox.h"
#include "content/ViewKit.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "platform/engine/Button.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"
#include "rewards/CoinItem.h"
#include "rewards/CoinItemPool.h"
#include "rewards/GetFreeCoin.h"
#include "shell/SoundManager.h"

namespace {

// Looked up from the scene's root, so it has to follow the names the header gives its nodes.
constexpr const char* kCrystalCounter = "Header/HoneyCrystalsCounter";
constexpr const char* kEnabledLook = "ui/button_green";
constexpr const char* kVideoLook = "ui/button_blue";
constexpr const char* kDisabledLook = "ui/button_grey";
constexpr Vec2 kStatusSize{700.0f, 60.0f};
constexpr float kStatusFont = 36.0f;

// The coins' scatter and pace.
constexpr float kCoinRadius = 160.0f;
constexpr float kCoinSpawnDelta = 0.05f;
constexpr float kCoinSpeed = 7.0f;
constexpr Vec2 kCoinSize{72.0f, 72.0f};

// Keeps the popup's buttons and lines in step with the offer while it shows: the saved state
// changes with claims and with the time service's answers, and the video cool-down runs down.
class FreeCrystalView : public Controller {
public:
    // BuildPopup fills these right after adding the component. The dialog is still inactive then,
    // so OnEnable first runs with all of them set.
    GetFreeCoin* offer = nullptr;
    Image* freeButton = nullptr;
    Text* freeStatus = nullptr;
    Image* videoButton = nullptr;
    Text* videoStatus = nullptr;

    // Runs at each opening, and clearing the flag allows one more question at the end of a
    // cool-down.
    void OnEnable() override {
        askedAtCooldownEnd = false;
        // The day may have turned since the last check: the popup asks again as it opens.
        offer->CheckTime();
        Refresh();
    }

    void Update(double) override { Refresh(); }

protected:
    // Refresh and OnEnable use these pointers without null checks, so a new field they depend on
    // belongs in this list too.
    void RequiredFields(Wiring& wiring) const override {
        wiring.Need("offer", offer)
            .Need("freeButton", freeButton)
            .Need("freeStatus", freeStatus)
            .Need("videoButton", videoButton)
            .Need("videoStatus", videoStatus);
    }

private:
    // Brings both offers up to date. The video line has three cases, tried in order: claims left,
    // a cool-down still running, and a cool-down that has ended while the offer still has no
    // claims. With 3 claims left and a limit of 5 it reads "3 of 5 videos left".
    void Refresh() {
        bool free = offer->freeCoinData().free;
        // Only the picture turns grey: the button keeps its listener, so a tap on it still reaches
        // the offer.
        Show(freeButton, free ? kEnabledLook : kDisabledLook);
        Show(freeStatus, free ? "Your daily gift is ready" : "Come back tomorrow");

        int left = offer->videoClaimsLeft();
        Show(videoButton, left > 0 ? kVideoLook : kDisabledLook);
        if (left > 0) {
            int limit = offer->config->freeCash.watchAdLimited;
            Show(videoStatus, std::to_string(left) + " of " + std::to_string(limit) + " videos left");
            return;
        }
        int wait = offer->secondsUntilVideos();
        if (wait > 0) {
            Show(videoStatus, "More videos in " + GameUtilities::DateTime::Convert(wait));
            return;
        }
        Show(videoStatus, "More videos in a moment");
        // The cool-down is over by the device clock; the time service has the last word.
        if (!askedAtCooldownEnd) {
            // Refresh runs on every update, so without this flag the time would be checked again
            // each frame until the claims come back.
            askedAtCooldownEnd = true;
            offer->CheckTime();
        }
    }

    // Both versions of Show write only when something differs, which keeps the constant polling
    // from setting the same picture or text again.
    static void Show(Image* image, const char* sprite) {
        if (image->sprite != sprite) {
            image->sprite = sprite;
        }
    }

    static void Show(Text* text, const std::string& line) {
        if (text->text != line) {
            GameUtilities::String::ToText(*text, line);
        }
    }

    // True once the question at the end of the cool-down has been asked during this opening.
    bool askedAtCooldownEnd = false;
};

void BuildPopup(Node& popups, GetFreeCoin& offer, SoundManager* sound, Node& opener) {
    DialogView dialog = Dialog(popups, "FreeCrystalPopup", "Free Crystals", Closing::ByButton);
    Node& panel = *dialog.panel;
    // Read once while building, and shown on both buttons: a bonus of 10 puts "+10" on the gift
    // and on the video.
    int bonus = offer.config->freeCash.diamondBonus;
    std::string amount = "+" + std::to_string(bonus);

    Image* crystal = ViewKit::Sprite(panel, "Crystal", "honey_crystal", {140.0f, 140.0f});
    Text* intro = Body(panel, "Intro", "Honey crystals for free: a gift every day, and more for watching videos.",
                       {700.0f, 110.0f}, 38.0f);
    Button* free = ViewKit::PushButton(panel, "FreeClaimButton", kEnabledLook, kWideButton, "Daily Gift " + amount);
    Text* freeStatus = Body(panel, "FreeClaimStatus", "", kStatusSize, kStatusFont);
    Button* video = ViewKit::PushButton(panel, "VideoClaimButton", kVideoLook, kWideButton, "Watch Video " + amount);
    Text* videoStatus = Body(panel, "VideoClaimStatus", "", kStatusSize, kStatusFont);
    Arrange(dialog, kDialogWidth,
            {LayoutBox::Of(crystal), LayoutBox::Of(intro).FillWidth(), LayoutBox::Gap(kGroupGap),
             LayoutBox::Of(free), LayoutBox::Of(freeStatus).FillWidth(), LayoutBox::Gap(kGroupGap),
             LayoutBox::Of(video), LayoutBox::Of(videoStatus).FillWidth()});

    // The panel's parent is the dialog itself, which holds the dim as well. Switching it hides or
    // shows everything together, and the view sits on it so that opening the popup triggers
    // OnEnable.
    Node* whole = panel.parent();
    auto* view = whole->AddComponent<FreeCrystalView>();
    view->offer = &offer;
    view->freeButton = free->node()->GetComponent<Image>();
    view->freeStatus = freeStatus;
    view->videoButton = video->node()->GetComponent<Image>();
    view->videoStatus = videoStatus;

    // The listeners outlive this function, so they hold a copied pointer to the offer, which must
    // live as long as the popup.
    GetFreeCoin* claims = &offer;
    free->onClick.Subscribe([claims] { claims->GetFreeCash(); });
    video->onClick.Subscribe([claims] { claims->WatchAdsFreeCash(); });
    ClosedBy(dialog, [whole] { whole->SetActive(false); });

    // The warning that answers a claim shows over the popup.
    if (Node* warning = popups.Find("WarningPopup")) {
        // Taking over the warning's index puts the popup just before it among the siblings, and
        // later siblings are drawn on top.
        whole->SetSiblingIndex(warning->GetSiblingIndex());
    }

    // The counter's own listener reports the tap; opening the popup joins it.
    Button* counter = opener.GetComponent<Button>();
    counter->onClick.Subscribe([whole, sound] {
        if (sound != nullptr) {
            sound->BttonClick();
        }
        whole->SetActive(true);
    });
}

// A coin of the flying-coin effect: a picture carrying its flight.
Template CoinTemplate(const std::string& sprite) {
    // The sprite name is captured by value because the template builds its coins after this
    // function has returned.
    return Template([sprite](Node& parent) {
        Image* coin = ViewKit::Sprite(parent, "Coin", sprite, {}, kCoinSize);
        coin->node()->AddComponent<CoinItem>()->movementSpeed = kCoinSpeed;
        return coin->node();
    });
}

CoinItemPool* BuildCoins(Node& popups, const GameServices& services) {
    // Coins burst from the middle of the screen and fly over every view.
    Node* pool = ViewKit::Group(popups, "CoinItemPool", {}, {}, ViewKit::kCentre);
    Node* layer = ViewKit::Group(popups, "Coins", {}, Layout::kScreen, ViewKit::kCentre);
    auto* coins = pool->AddComponent<CoinItemPool>();
    coins->randomRadius = kCoinRadius;
    coins->spawnDeltaTime = kCoinSpawnDelta;
    coins->coinParent = layer;
    // The two kinds of coin differ only in their picture; size and speed are the same.
    coins->coinTemplate = CoinTemplate("fruit_icon");
    coins->treeCoin = CoinTemplate("tree_coin");
    coins->random = services.random;
    return coins;
}

}  // namespace

void BuildFreeRewards(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    auto* offer = root.AddChild("GetFreeCoin")->AddComponent<GetFreeCoin>();
    offer->config = services.configuration;
    offer->clock = services.clock;
    offer->backend = services.backend;
    // Set before the counter is looked for, so the rest of the scene has the offer and the coins
    // even when the popup cannot be built.
    scene.freeCoin = offer;
    scene.coins = BuildCoins(popups, services);

    Node* counter = root.FindPath(kCrystalCounter);
    // The button is checked along with the node because BuildPopup subscribes to it without a
    // check.
    if (counter == nullptr || counter->GetComponent<Button>() == nullptr) {
        Log::Get().error("The header has no crystal counter button at {0}; the free crystals cannot be offered",
                         kCrystalCounter);
        return;
    }
    BuildPopup(popups, *offer, scene.sound, *counter);
}
