/*
 * Builds the node trees of the intro card and the loading splash, and registers a builder for each
 * scene name. Registering builds nothing: the manager keeps a lambda per name and passes it the
 * Scene to fill when that scene is wanted. The two builders here first add a tracking node, then
 * the pictures from back to front, and attach controllers that get their services and views as
 * plain pointers. The Game builder is passed straight on to BuildGameScene.
 */
#include "content/Scenes.h"

#include "content/GameScene.h"
#include "content/Layout.h"
#include "content/OnlineServices.h"
#include "content/Palette.h"
#include "content/PopupEntrance.h"
#include "content/ViewKit.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Text.h"
#include "online/LogoAB.h"
#include "shell/IntroController.h"
#include "shell/Loading.h"
#include "shell/Tracking.h"

namespace {

// The maker's name on the intro card.
constexpr const char* kStudioName = "Fernlight Games";

// Seconds the splash's loading bar takes.
constexpr float kLoadingSeconds = 3.0f;

// The two trust logos under the tagline; the server-side choice shows one.
void BuildTrustLogos(Node& root, const GameServices& services) {
    Node* logos = ViewKit::Group(root, "TrustLogos", {540.0f, 380.0f}, {}, ViewKit::kCentre);
    auto* choice = logos->AddComponent<LogoAB>();
    choice->store = services.store;
    struct Look {
        const char* name;
        const char* icon;
        const char* caption;
    };
    // The loop stores row i of looks in made[i], so the order of the rows decides which badge
    // becomes LogoA and which LogoB. A third row would need a larger array and a field to receive
    // it.
    Node* made[2] = {};
    const Look looks[2] = {{"LogoA", "real_tree", "Sustainable goals"}, {"LogoB", "tree_coin", "Planting partner"}};
    for (int i = 0; i < 2; ++i) {
        // Both badges get the same place in the group, so they cover each other until one is
        // hidden.
        Image* badge = ViewKit::Sprite(*logos, looks[i].name, "ui/counter_slot", {0.0f, 0.0f}, {620.0f, 120.0f});
        ViewKit::Sprite(*badge->node(), "Icon", looks[i].icon, {-230.0f, 0.0f}, {96.0f, 96.0f});
        ViewKit::OutlinedLabel(*badge->node(), "Caption", looks[i].caption, {50.0f, 0.0f}, {460.0f, 90.0f}, 46.0f);
        made[i] = badge->node();
    }
    choice->LogoA = made[0];
    choice->LogoB = made[1];
}

// Puts a tracking component into the scene being built, so the intro and the splash have one of
// their own.
void AddTracking(Scene& scene, const GameServices& services) {
    auto* tracking = scene.CreateNode("Tracking")->AddComponent<Tracking>();
    tracking->analytics = services.analytics;
    tracking->store = services.store;
}

// The studio card, shown while the intro waits.
void BuildIntroScene(Scene& scene, const GameServices& services) {
    AddTracking(scene, services);
    scene.CreateNode("Intro")->AddComponent<IntroController>();
    Node& root = scene.root();
    ViewKit::Tint(root, "Backdrop", Palette::kWhite, Layout::kCentre, Layout::kScreen);
    Image* card = ViewKit::Sprite(root, "StudioCard", "studio_card", Layout::kCentre, Layout::kScreen);
    card->node()->AddComponent<PopupEntrance>();
    // Under the card's mark, and popping in with it.
    ViewKit::Label(*card->node(), "StudioName", kStudioName, {0.0f, -190.0f}, {900.0f, 130.0f}, 92.0f, Palette::kBark);
}

// The logo over the sky and the loading bar with its percentage.
void BuildSplashScene(Scene& scene, const GameServices& services) {
    AddTracking(scene, services);
    Node& root = scene.root();
    ViewKit::Sprite(root, "Sky", "sky", Layout::kCentre, Layout::kScreen);
    // The hills span heights 120 to 720 and the ground 0 to 300, so the ground, added later,
    // covers the foot of the hills.
    ViewKit::Sprite(root, "Hills", "hills", {540.0f, 420.0f}, {1080.0f, 600.0f});
    ViewKit::Sprite(root, "Ground", "ground", {540.0f, 150.0f}, {1080.0f, 300.0f});
    Image* logo = ViewKit::Sprite(root, "Logo", "logo", {540.0f, 1180.0f}, {900.0f, 560.0f});
    logo->node()->AddComponent<PopupEntrance>();

    Image* frame = ViewKit::Sprite(root, "ProgressFrame", "ui/progress_frame", {540.0f, 640.0f}, {800.0f, 80.0f});
    // The fill is 20 units narrower and 18 lower than its frame, which leaves a rim of 10 at the
    // sides and 9 above and below.
    Image* fill = ViewKit::Sprite(*frame->node(), "ProgressFill", "ui/progress_fill", {}, {780.0f, 62.0f});
    // Starts empty to agree with the "0%" label; both are handed to Loading below.
    fill->fillAmount = 0.0f;
    Text* percent = ViewKit::OutlinedLabel(root, "ProgressText", "0%", {540.0f, 540.0f}, {400.0f, 80.0f}, 56.0f);
    ViewKit::OutlinedLabel(root, "Tagline", "Grow the tree, plant real ones", {540.0f, 860.0f}, {900.0f, 70.0f},
                           44.0f);

    Node* splash = scene.CreateNode("Splash");
    auto* loading = splash->AddComponent<Loading>();
    loading->loadingTime = kLoadingSeconds;
    loading->progressText = percent;
    loading->progressFill = fill;
    BuildTrustLogos(root, services);
    AddOnlineServices(scene, services);
}

}  // namespace

void RegisterScenes(SceneManager& sceneManager, const GameServices& services) {
    // The capture copies the services struct, because the builder can run after this function has
    // returned. The pointers inside the copy must still be valid at that time.
    sceneManager.Register("Intro", [services](Scene& scene) { BuildIntroScene(scene, services); });
    sceneManager.Register("Splash", [services](Scene& scene) { BuildSplashScene(scene, services); });
    sceneManager.Register("Game", [services](Scene& scene) { BuildGameScene(scene, services); });
}
